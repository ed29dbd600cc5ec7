E<> n + 0.5 > 1
E<> P.stop
simulate 1 [<=10] { n }
Pr[<=10](<> done)
