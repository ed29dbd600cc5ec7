E<> n == 0
simulate 1 [<=10] { n, }
A[] n >= 0
