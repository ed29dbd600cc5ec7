E<> ERK == 4
simulate [<=10] { ERK, c-Fos }
