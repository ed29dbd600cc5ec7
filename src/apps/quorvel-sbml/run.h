// One run of quorvel-sbml, from the command line to the exit status.
// Everything a run can fail with is caught here, and only here, to be
// printed.
#pragma once

#include <optional>
#include <ostream>

#include "check/check_run.h"

namespace quorvel {

// Writes the SBML of the network the one operand names to `out` (or to
// --out's file), its warnings and any error to `err`. Returns the exit
// status. The run's state is made in `state`, which the caller owns.
int runSbml(int argc, char** argv, std::ostream& out, std::ostream& err, std::optional<check::CheckRun>& state);

}  // namespace quorvel
