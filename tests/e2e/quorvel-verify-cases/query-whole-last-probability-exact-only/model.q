E<> P.stop
simulate 1 [<=10] { n }
Pr[<=10](<> P.running)

