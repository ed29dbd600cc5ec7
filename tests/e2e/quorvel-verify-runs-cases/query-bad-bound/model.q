simulate 1 [<=x] { n }
