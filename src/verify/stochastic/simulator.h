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

#include "verify/model/evaluator.h"
#include "verify/model/model.h"
#include "verify/model/state.h"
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
    // process has a positive rate and no enabled transition (the model is
    // ill-formed for this semantics; found in the state where it first
    // holds), or on an evaluation error; each names the process, the
    // transition where there is one, and the state.
    // The run ends at `horizon`, or after `maxFirings` firings, whichever
    // comes first.
    RunEnd run(RandomStream& random, double horizon, RunObserver& observer,
               const std::atomic<int>* stop = nullptr, std::uint64_t maxFirings = std::numeric_limits<std::uint64_t>::max());

    // Whether no transition of any process is enabled in `state`, for
    // formulas that test deadlock.
    bool deadlocked(const verify::State& state);

private:
    // The hot paths stay inline and free of exception handling; anything
    // out of the ordinary goes to the slow path, which runs the
    // FastProgram (or the Evaluator) and throws its error with the place.
    double rateOf(std::uint32_t process) {
        const std::uint32_t index = tables_.recordOf(process, state_.ints.data());
        const RateRecord& e = tables_.records[index];
        if (e.form == Form::Constant) return e.coefficient;
        if (e.form == Form::Flat) {
            const double rate = flatRate(e, tables_.terms.data(), state_.ints.data());
            if (rate >= 0 && rate <= std::numeric_limits<double>::max()) return rate;
        }
        return slowRate(process, index);
    }
    double slowRate(std::uint32_t process, std::uint32_t record);
    bool enabled(std::uint32_t step, std::uint32_t process) {
        const StepEntry& s = tables_.steps[step];
        if (s.guard == Form::Constant) return true;
        if (s.guard == Form::Flat) {
            const int hold = conditionsHold(tables_.terms.data() + s.terms, s.conditions, state_.ints.data());
            if (hold >= 0) return hold != 0;
        }
        return slowEnabled(s.transition, process);
    }
    bool slowEnabled(std::uint32_t transition, std::uint32_t process);
    // The steps of the transitions from a record's location.
    std::uint32_t stepOf(std::uint32_t record, const RateRecord& entry, const std::uint32_t* transition) const {
        return entry.outgoingCount == 1 ? record : tables_.stepOf[*transition];
    }
    // Fills enabled_ with the enabled transitions from the location of
    // `record`, one of `process`'s.
    void collectEnabled(std::uint32_t process, std::uint32_t record);
    [[noreturn]] void illFormed(std::uint32_t process);
    void check(std::uint32_t process);
    void fire(const StepEntry& s) {
        if (s.flatUpdates) {
            std::int32_t* ints = state_.ints.data();
            const Update* u = s.updatesIn(tables_.updates.data());
            for (std::uint32_t n = 0; n < s.updateCount; ++n, ++u) {
                const std::int64_t value = std::int64_t{ints[u->source]} + u->addend;
                // The Evaluator's path says what went wrong, in its words.
                if (value < u->low || value > u->high) fireFrom(s.transition, n);
                ints[u->target] = static_cast<std::int32_t>(value);
            }
        } else {
            fireFrom(s.transition, 0);
        }
        if (s.target >= 0) state_.ints[s.locationSlot] = s.target;
    }
    // The assignments from the n-th on, on the Evaluator.
    void fireFrom(std::uint32_t transition, std::size_t n);
    // The rates and checks after a wide step's firing, by the ranges of
    // readers; a failure is the one the ascending order meets first, as
    // for a short list.
    void refreshWide(const StepEntry& step);
    void refreshInOrder(const StepEntry& step);

    const verify::Model& model_;
    const RaceTables& tables_;
    verify::Evaluator evaluator_;
    verify::State state_;
    SumTree rates_;
    std::vector<std::uint32_t> enabled_;
    std::vector<std::uint32_t> ordered_;
};

}  // namespace quorvel::stochastic
