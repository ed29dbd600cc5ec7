// Exact transient analysis of a model's chain: Pr[<=T](<> f) and
// Pr[<=T]([] f) computed over the reachable states, to a stated error,
// where the runs only estimate them. The door of verify/transient.
#pragma once

#include <cstddef>
#include <vector>

#include "verify/exact/reachability.h"
#include "verify/model/model.h"
#include "verify/stochastic/grid_summary.h"
#include "verify/stochastic/race_tables.h"
#include "verify/stochastic/stochastic_query.h"
#include "verify/transient/rate_matrix.h"

namespace quorvel::transient {

// Uniformization makes about Lambda * T products of the matrix: past this
// many multiply-adds (minutes of work) a chain is too stiff for it.
constexpr double maxTransientWork = 1e11;

struct ExactProbability {
    bool decided = false;      // else the budget or memory ran out, or the chain is too stiff
    bool outOfMemory = false;
    double stiffness = 0;      // too stiff: Lambda * T, the products it would need
    double probability = 0;
    double error = 0;          // |probability - the truth| is below it
    std::size_t states = 0;    // of the chain (or stored, when not decided)
    std::size_t transitions = 0;
    std::size_t iterations = 0;
    std::size_t memoryBytes = 0;  // the states' index and the matrix, at their largest
};

// States the matrix may have before the analysis gives up: as many as fit
// in about 2 GiB, at the bytes a state of quorvel's models takes with its
// jumps (a few per state), and no more than 100 million.
std::size_t transientStateBudget(std::size_t packedBytes);

// The exact distribution of each recorded expression at each time of a
// grid (or any times): what simulate --method exact prints, and what
// quorvel-experiment's exact simulator takes.
struct ExactDistribution {
    bool decided = false;
    bool outOfMemory = false;
    double stiffness = 0;
    stochastic::GridSummary summary;
    double error = 0;          // in total probability, at any of the times
    std::size_t states = 0, transitions = 0, iterations = 0;
    std::size_t memoryBytes = 0;
};

class TransientEngine {
public:
    explicit TransientEngine(const verify::Model& model) : model_(model), tables_(model) {}

    // `precision` in (0, 1). Throws Failure (Content) as a run of the
    // model would, and on an error in the query's formula.
    ExactProbability probability(verify::Reachability& states, const stochastic::ProbabilityQuery& query,
                                 std::size_t maxStates, double precision);

    // Each of `expressions` (double programs, as simulate compiles them)
    // at `points` times from 0 to `horizon`, over every reachable state.
    ExactDistribution distribution(verify::Reachability& states, const std::vector<verify::Program>& expressions,
                                   double horizon, std::size_t points, std::size_t maxStates, double precision);
    // The same at `times` (>= 0, increasing, at least one): the sampling
    // times of an experiment, measured data's times among the grid's.
    ExactDistribution distribution(verify::Reachability& states, const std::vector<verify::Program>& expressions,
                                   std::vector<double> times, std::size_t maxStates, double precision);

    const verify::Model& model() const { return model_; }
    const stochastic::RaceTables& tables() const { return tables_; }

private:
    const verify::Model& model_;
    stochastic::RaceTables tables_;  // the runs' rates, computed as they compute them
    RateMatrix spare_;               // the last query's matrix, whose memory the next one reuses
};

}  // namespace quorvel::transient
