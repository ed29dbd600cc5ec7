simulate 1 [<=10] { }
