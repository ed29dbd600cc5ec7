E<> P.running
