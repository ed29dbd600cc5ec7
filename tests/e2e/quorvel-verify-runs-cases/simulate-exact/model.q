simulate 500 [<=3] { n, b }
