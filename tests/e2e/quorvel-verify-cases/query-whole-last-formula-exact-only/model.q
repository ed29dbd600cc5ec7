simulate 1 [<=10] { n }
Pr[<=10](<> done)
E<> P.stop
E[] done imply
