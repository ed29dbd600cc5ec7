/*
 * Ends a run at the first state where the formula's value equals until, and records that time.
 * States after firings that the index says cannot change the formula are skipped. An evaluation
 * error becomes a Content Failure that describes the state. If seen() is still false after a run,
 * that value never appeared.
 */
#include "verify/stochastic/formula_watch.h"

#include <string>

#include "base/failure.h"
#include "verify/model/arithmetic.h"
#include "verify/model/state_text.h"

namespace quorvel::stochastic {

FormulaWatch::FormulaWatch(const verify::Model& model, const verify::Program& formula, bool until,
                           const WatchIndex& index, Simulator& simulator)
    : model_(model), formula_(formula), until_(until), index_(index), simulator_(simulator), evaluator_(model) {}

bool FormulaWatch::observe(double time, const verify::State& state, std::int64_t transition) {
    // The formula's value is as it was, which did not end the run.
    if (!index_.changes(transition)) return false;
    if (formula_.readsDeadlock) evaluator_.setDeadlocked(simulator_.deadlocked(state));
    bool holds;
    try {
        holds = evaluator_.holds(formula_, state);
    } catch (const verify::EvaluationError& error) {
        throw Failure(FailureCause::Content,
                      std::string(error.what()) + " in the query's formula in the state " +
                          verify::describeState(model_, state.ints.data()),
                      formula_.where);
    }
    // Any other value lets the run go on.
    if (holds != until_) return false;
    seen_ = true;
    when_ = time;
    // Returning true asks the run to stop at this state.
    return true;
}

}  // namespace quorvel::stochastic
