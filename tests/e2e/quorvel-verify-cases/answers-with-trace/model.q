// reachability
E<> P.stop

E<> P.stop && n < 3
A[] n <= 3
A[] not deadlock
E<> deadlock
E[] P.idle
A<> P.stop
