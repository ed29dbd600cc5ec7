E<> P.stop
E<> n >
