E<> ERK > 0
