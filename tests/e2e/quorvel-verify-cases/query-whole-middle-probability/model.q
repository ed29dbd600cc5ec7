A[] n <= 3
Pr[<=10]([] m > 0)
simulate 1 [<=10] { n }
