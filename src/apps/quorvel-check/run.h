// One check, from the command line to the exit status. The findings go to
// `out`; the usage text and a failure to write them go to `err`.
#pragma once

#include <optional>
#include <ostream>

#include "apps/quorvel-check/exit_status.h"
#include "check/check_run.h"

namespace quorvel {

// The run's state is made in `state`, which the caller owns.
int runCheck(int argc, char** argv, std::ostream& out, std::ostream& err, std::optional<check::CheckRun>& state);

}  // namespace quorvel
