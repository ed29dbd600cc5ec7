simulate 1 [<=4] { x, n * 0.5, x - n * step }
Pr[<=10](<> x > 0.5)
Pr[<=1](<> x > 0.5)
Pr[<=10]([] x <= 2.5 * step + 1e-9)
