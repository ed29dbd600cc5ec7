simulate 1 [<=1] { n }
