E<> n == 0
// the bound is a number, not a name
simulate 1 [<=x] { n }
A[] n >= 0
