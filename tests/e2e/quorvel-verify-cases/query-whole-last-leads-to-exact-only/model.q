E<> P.stop
simulate 1 [<=10] { n }
P.busy --> P.stop && Done
