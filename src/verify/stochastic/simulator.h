// One stochastic run of a model, under the race semantics of its
// exponential rates: every process's location has a rate evaluated in the
// current state (1 without a label, 0 when it cannot fire); the time to
// the next firing is exponential with the sum of the rates, the process
// that fires is picked in proportion to its rate, then one of its enabled
// transitions uniformly.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "verify/evaluator.h"
#include "verify/model.h"
#include "verify/state.h"
#include "verify/stochastic/race_tables.h"
#include "verify/stochastic/random_stream.h"
#include "verify/stochastic/sum_tree.h"

namespace quorvel::stochastic {

// Watches a run: sees the initial state (transition -1) and the state
// after every firing, and may end the run there.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual bool observe(double time, const verify::State& state, std::int64_t transition) = 0;
};

struct RunEnd {
    double time = 0;             // the horizon, or when the observer ended the run
    std::uint64_t firings = 0;
    bool endedByObserver = false;
    bool firingLimit = false;    // maxFirings was reached before the horizon
    bool interrupted = false;    // `stop` became Stopping: the run is not finished
};

// One per thread: it owns the evaluator, the state and the sum tree.
class Simulator {
public:
    Simulator(const verify::Model& model, const RaceTables& tables);

    // Throws Failure when a rate is negative or not a number, when a
    // process with a positive rate has no enabled transition (the model is
    // ill-formed for this semantics), or on an evaluation error; each names
    // the process, the transition where there is one, and the state.
    // The run ends at `horizon`, or after `maxFirings` firings, whichever
    // comes first.
    RunEnd run(RandomStream& random, double horizon, RunObserver& observer,
               const std::atomic<int>* stop = nullptr, std::uint64_t maxFirings = std::numeric_limits<std::uint64_t>::max());

    // Whether no transition of any process is enabled in `state`, for
    // formulas that test deadlock.
    bool deadlocked(const verify::State& state);

private:
    double rateOf(std::uint32_t process);
    void fire(std::uint32_t transition);

    const verify::Model& model_;
    const RaceTables& tables_;
    verify::Evaluator evaluator_;
    verify::State state_;
    SumTree rates_;
    std::vector<std::uint32_t> enabled_;
    std::vector<std::uint32_t> locationSlots_;  // per process
};

}  // namespace quorvel::stochastic
