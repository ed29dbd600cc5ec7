E<> x > k
