// One run of quorvel-merge, from the command line to the exit status.
// Everything a run can fail with is caught here, and only here, to be
// printed.
#pragma once

#include <ostream>

namespace quorvel {

// Returns the exit status; the merged answers go to `out`, diagnostics to `err`.
int runMerge(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace quorvel
