simulate 5 [<=10] { n }
