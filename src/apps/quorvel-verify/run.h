// One run of quorvel-verify, from the command line to the exit status.
// Everything a run can fail with is caught here, and only here, to be
// printed.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

#include "verify/answer/query_reader.h"
#include "verify/model/model.h"

namespace quorvel {

// Returns the exit status; results go to `out`, diagnostics to `err`.
// `stop`, when given, is the Ctrl-C flag (verify/stochastic/run_options.h).
// `firingBudget` bounds the firings of each simulate and Pr query's runs,
// as RunOptions::firingBudget says; only the fuzz harness bounds them.
// The compiled model and queries go to `kept`, when given, instead of
// being released when the run returns.
struct VerifyKept {
    std::optional<verify::Model> model;
    std::vector<verify::Query> queries;
};

int runVerify(int argc, char** argv, std::ostream& out, std::ostream& err, std::atomic<int>* stop = nullptr,
              std::uint64_t firingBudget = std::numeric_limits<std::uint64_t>::max(), VerifyKept* kept = nullptr);

}  // namespace quorvel
