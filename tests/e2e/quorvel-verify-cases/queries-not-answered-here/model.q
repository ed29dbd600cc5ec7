simulate 1 [<=200] { n }
Pr[<=10](<> P.stop)
E<> P.stop
sup: n
P.busy --> P.idle
simulate [<=2] { n } : n > 3
Pr[<=5](<> n == 0) >= Pr[<=3](<> n > 1)
E[<=3; 4](max: n)
E<> n > 2
