E<> Mdm2 > 0
E<> p53 > 0
simulate 1 [<=200] { DNA_damage, Mdm2, p53 }
