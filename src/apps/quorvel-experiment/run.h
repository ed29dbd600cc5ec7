// One run of quorvel-experiment, from the command line to the exit status.
// Everything a run can fail with is caught here, and only here, to be
// printed.
#pragma once

#include <atomic>
#include <ostream>

namespace quorvel {

// Returns the exit status; the summary goes to `out`, diagnostics to
// `err`. `stop`, when given, is the Ctrl-C flag
// (verify/stochastic/run_options.h); `running`, when given, is set while
// the conditions run, for the signal handler.
int runExperiment(int argc, char** argv, std::ostream& out, std::ostream& err, std::atomic<int>* stop = nullptr,
                  std::atomic<bool>* running = nullptr);

}  // namespace quorvel
