E<> P.idle && n == 1
A[] n <= 3
E<> P.stop
