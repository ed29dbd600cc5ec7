E<> ERK > 0
E<> MEK > 0
E<> Raf > 0
simulate 1 [<=200] { ERK, MEK, MKP3, PP2A, Raf, Ras_GTP }
