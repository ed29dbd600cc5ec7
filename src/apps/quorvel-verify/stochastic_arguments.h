// The command line's options for stochastic runs.
#pragma once

#include <vector>

#include "base/command_line.h"
#include "verify/stochastic/run_options.h"

namespace quorvel {

// Appends them, under their heading, to a program's options.
void addStochasticOptions(std::vector<OptionSpec>& options);

// When `argument` is one of them, reads its value into `options` and
// returns true. Throws ArgumentError for a bad value.
bool applyStochasticOption(const Argument& argument, stochastic::RunOptions& options);

// After every option is read: throws ArgumentError, at the last --epsilon
// or --alpha given, when together they ask for more runs than a query may
// make.
void checkStochasticOptions(const CommandLine& line, const stochastic::RunOptions& options);

}  // namespace quorvel
