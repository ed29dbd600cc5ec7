// Answers the statistical queries of one model by runs, and tries by runs
// an E<> whose exact search ran out of budget. Prints in the verifier's
// style, after the "Verifying formula" line its caller printed.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "verify/model/model.h"
#include "verify/model/program.h"
#include "verify/stochastic/race_tables.h"
#include "verify/stochastic/run_options.h"
#include "verify/stochastic/stochastic_query.h"

namespace quorvel::stochastic {

struct Outcome {
    bool interrupted = false;  // Ctrl-C: the answer covers the runs finished
    bool reached = false;      // the E<> fallback: a run reached the formula
};

class StochasticEngine {
public:
    StochasticEngine(const verify::Model& model, const RunOptions& options);

    // simulate and Pr queries. Throw Failure as the runs do (and for the
    // plot, after the results and the CSV are written).
    Outcome simulate(const SimulateQuery& query, std::ostream& out);
    Outcome probability(const ProbabilityQuery& query, std::ostream& out);

    // Runs looking for `goal`; prints the satisfied line when one reaches
    // it, else nothing (the caller says why the answer is not exact).
    Outcome reach(const verify::Program& goal, std::ostream& out);
    // What the runs of the fallback were, for the caller's line.
    std::string reachSummary() const;

private:
    const verify::Model& model_;
    const RunOptions& options_;
    RaceTables tables_;
    std::size_t simulations_ = 0;
    std::size_t jobs_ = 0;  // the pieces of work given so far, as shards number them
    std::uint64_t reachRunsDone_ = 0;
    std::string reachFailure_;
};

// The file for the n-th simulate query (from 0): the path itself for the
// first, "-2", "-3", ... before the extension for the others.
std::string numberedPath(const std::string& path, std::size_t n);

}  // namespace quorvel::stochastic
