E<> CDK2 > 0
E<> PIP3 > 0
E<> Ras_GTP > 0
E<> SOS > 0
simulate 1 [<=200] { CDK2, EGFR, Grb2, PI3K, PIP3, PTEN, Ras_GTP, SOS, p120_GAP, p21, p27 }
