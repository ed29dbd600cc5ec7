simulate 1 [<=100] { n }
