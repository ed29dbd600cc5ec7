simulate 2 [<=3] { n, b }
simulate [<=1] { n * 2 }
simulate [<=2; 3] { Flip.on }
