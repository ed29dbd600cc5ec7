// One conversion, from the command line to the exit status. Everything a
// run can fail with is caught here, and only here, to be printed.
#pragma once

#include <optional>
#include <ostream>

#include "convert/conversion.h"

namespace quorvel {

// Converts the file named by argv[1]: the model to `out`, the queries and
// any diagnostic to `err`. Returns the exit status. The run's state is
// made in `state`, which the caller owns (and may choose not to destroy).
int run(int argc, char** argv, std::ostream& out, std::ostream& err, std::optional<Conversion>& state);

}  // namespace quorvel
