simulate 1 [<=200] { n }
Pr[<=10](<> P.stop)
E<> P.stop
sup: n
P.busy --> P.idle
