/*
 * Turns the simulator's stream of firings into a Trajectory of the watched expressions' values. A
 * WatchIndex filters out firings that cannot change any value. Otherwise the Evaluator recomputes
 * the whole row, which is appended only when some value differs from the last one computed, or for
 * the initial state. finish() adds a closing row at the end time and moves the trajectory out, so
 * it is called once, after the run.
 */
#include "verify/stochastic/trajectory_recorder.h"

#include <string>

#include "base/failure.h"
#include "verify/model/arithmetic.h"
#include "verify/model/state_text.h"

namespace quorvel::stochastic {

TrajectoryRecorder::TrajectoryRecorder(const verify::Model& model, const std::vector<verify::Program>& watched,
                                       const WatchIndex& index, Simulator& simulator)
    : model_(model), watched_(watched), index_(index), simulator_(simulator), evaluator_(model), row_(watched.size()) {
    trajectory_.width = watched.size();
    for (const auto& p : watched) deadlock_ = deadlock_ || p.readsDeadlock;
}

bool TrajectoryRecorder::observe(double time, const verify::State& state, std::int64_t transition) {
    if (!index_.changes(transition)) return false;  // every value is as it was
    if (deadlock_) evaluator_.setDeadlocked(simulator_.deadlocked(state));
    // A negative transition is the initial state: its row is added even when every value equals
    // the zero-filled row_.
    bool changed = transition < 0;
    for (std::size_t e = 0; e < watched_.size(); ++e) {
        double value;
        try {
            value = evaluator_.real(watched_[e], state);
        } catch (const verify::EvaluationError& error) {
            throw Failure(FailureCause::Content,
                          std::string(error.what()) + " in a recorded expression in the state " +
                              verify::describeState(model_, state.ints.data()),
                          watched_[e].where);
        }
        if (value != row_[e]) changed = true;
        row_[e] = value;
    }
    if (changed) trajectory_.add(time, row_.data());
    return false;
}

Trajectory TrajectoryRecorder::finish(double endTime) {
    // With no rows nothing is added, and a last row already at endTime is not repeated.
    if (trajectory_.rows() > 0 && trajectory_.times.back() < endTime) trajectory_.add(endTime, row_.data());
    return std::move(trajectory_);
}

}  // namespace quorvel::stochastic
