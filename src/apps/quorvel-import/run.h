// One import, from the command line to the exit status. Everything a run
// can fail with is caught here, and only here, to be printed.
#pragma once

#include <optional>
#include <ostream>

#include "import/import_network.h"

namespace quorvel {

// Imports the file named by the one argument: the network to `out`, every
// finding, the summary and any error to `err`. Returns the exit status.
// The run's state is made in `state`, which the caller owns.
int runImport(int argc, char** argv, std::ostream& out, std::ostream& err, std::optional<Import>& state);

}  // namespace quorvel
