quorvel: net.xgmml:4:1: error: unexpected end of data
