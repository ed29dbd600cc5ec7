simulate 1 [<=200] { Raf }
