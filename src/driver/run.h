// One conversion, from the command line to the exit status. Everything a
// run can fail with is caught here, and only here, to be printed.
#pragma once

#include <ostream>

namespace quorvel {

// Converts the file named by argv[1]: the model to `out`, the queries and
// any diagnostic to `err`. Returns the exit status.
int run(int argc, char** argv, std::ostream& out, std::ostream& err);

// Empties every registry a run fills, so that one process can convert
// again (tests and the fuzzer do; the program converts once).
void resetRegistries();

}  // namespace quorvel
