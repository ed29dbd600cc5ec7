/*
 * Tracks, as a RunObserver that never ends the run, the largest or smallest value an expression
 * takes. The value is re-evaluated only after firings that the index says may change it. An
 * evaluation error becomes a Content Failure that describes the state. Until one value has been
 * evaluated, extreme() returns 0.
 */
#include "verify/stochastic/extreme_watch.h"

#include <string>

#include "base/failure.h"
#include "verify/model/state_text.h"

namespace quorvel::stochastic {

ExtremeWatch::ExtremeWatch(const verify::Model& model, const verify::Program& value, bool largest,
                           const WatchIndex& index, Simulator& simulator)
    : model_(model), value_(value), largest_(largest), index_(index), simulator_(simulator), evaluator_(model) {}

bool ExtremeWatch::observe(double, const verify::State& state, std::int64_t transition) {
    // A firing that cannot change the value leaves the extreme as it was.
    if (!index_.changes(transition)) return false;
    // Deadlock is computed only for expressions that read it, since it needs the simulator.
    if (value_.readsDeadlock) evaluator_.setDeadlocked(simulator_.deadlocked(state));
    double v;
    try {
        v = evaluator_.real(value_, state);
    } catch (const verify::EvaluationError& error) {
        throw Failure(FailureCause::Content,
                      std::string(error.what()) + " in the query's expression in the state " +
                          verify::describeState(model_, state.ints.data()),
                      value_.where);
    }
    // The first value is taken unconditionally; after that the comparison is strict, so a tie
    // keeps the earlier value.
    if (!seen_ || (largest_ ? v > extreme_ : v < extreme_)) extreme_ = v;
    seen_ = true;
    return false;
}

}  // namespace quorvel::stochastic
