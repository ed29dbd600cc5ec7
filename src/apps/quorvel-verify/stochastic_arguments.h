// The command line's options for stochastic runs.
#pragma once

#include "verify/stochastic/run_options.h"

namespace quorvel {

// When argv[i] is one of these options, reads it (and its value, moving
// i past it) into `options` and returns true. Throws Failure (Usage) for a
// missing or bad value.
bool parseStochasticOption(int argc, char** argv, int& i, stochastic::RunOptions& options);

// The lines of the help text that describe them.
extern const char* const stochasticHelp;

}  // namespace quorvel
