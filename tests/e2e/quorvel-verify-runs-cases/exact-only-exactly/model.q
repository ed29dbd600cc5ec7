Pr[<=2](<> n <= 3)
simulate [<=1] { n }
