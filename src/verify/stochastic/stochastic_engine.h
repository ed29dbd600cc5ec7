// Answers the statistical queries of one model by runs, and tries by runs
// an E<> whose exact search ran out of budget. Prints in the verifier's
// style, after the "Verifying formula" line its caller printed.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "base/shard.h"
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

// The runs of one probability: how many, how many satisfied it.
struct Estimate {
    std::uint64_t runs = 0;  // fewer than asked: interrupted
    std::uint64_t successes = 0;
    std::uint64_t firings = 0;
};

class StochasticEngine {
public:
    StochasticEngine(const verify::Model& model, const RunOptions& options);

    // simulate and Pr queries. Throw Failure as the runs do (and for the
    // plot, after the results and the CSV are written). `place` is the
    // query's place in its file (from 0): run i draws from the stream of
    // (seed, place, i), so two queries' runs are independent.
    Outcome simulate(const SimulateQuery& query, std::uint64_t place, std::ostream& out);
    Outcome probability(const ProbabilityQuery& query, std::uint64_t place, std::ostream& out);

    // `wanted` runs of the query from the streams of (seed, batch, i).
    Estimate estimate(const ProbabilityQuery& query, std::uint64_t batch, std::uint64_t wanted);
    // Whether the runs go to a shard's partial file rather than to answers.
    bool recordingShard() const { return options_.recorder != nullptr; }
    // The runs of a Pr query: --runs, or from --epsilon and --alpha.
    std::uint64_t wantedRuns() const;

    // Pr(...) >= P or <= P, by Wald's sequential probability ratio test:
    // runs until the ratio of the likelihoods of p = P - delta and
    // p = P + delta leaves the bounds that alpha and beta set. Prints
    // whether the query holds and after how many runs.
    Outcome hypothesis(const ProbabilityQuery& query, std::uint64_t place, std::ostream& out);

    // E[<=T; N](max: e) or (min: e): the mean of the runs' extremes with
    // its Student's t interval at 1 - alpha.
    Outcome expectation(const ExpectationQuery& query, std::uint64_t place, std::ostream& out);

    // Runs looking for `goal`; prints the satisfied line when one reaches
    // it, else nothing (the caller says why the answer is not exact).
    Outcome reach(const verify::Program& goal, std::uint64_t place, std::ostream& out);
    // What the runs of the fallback were, for the caller's line.
    std::string reachSummary() const;

private:
    Estimate estimateBlock(const ProbabilityQuery& query, std::uint64_t batch, const ItemBlock& block);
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
