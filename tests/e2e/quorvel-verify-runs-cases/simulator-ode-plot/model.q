simulate 1 [<=10] { n }
