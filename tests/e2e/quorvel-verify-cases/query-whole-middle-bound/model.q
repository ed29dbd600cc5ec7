E<> P.stop
sup{P.busy}: n, done +
A[] n <= 3
