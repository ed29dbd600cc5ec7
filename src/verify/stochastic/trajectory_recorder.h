// Records a run's watched expressions: a row at time 0, one after each
// firing that changed any of them, and one at the end of the run.
#pragma once

#include <vector>

#include "verify/model/evaluator.h"
#include "verify/model/model.h"
#include "verify/model/program.h"
#include "verify/stochastic/simulator.h"
#include "verify/stochastic/trajectory.h"
#include "verify/stochastic/watch_index.h"

namespace quorvel::stochastic {

class TrajectoryRecorder : public RunObserver {
public:
    // `index` is WatchIndex(model, watched).
    TrajectoryRecorder(const verify::Model& model, const std::vector<verify::Program>& watched, const WatchIndex& index,
                       Simulator& simulator);

    bool observe(double time, const verify::State& state, std::int64_t transition) override;
    // Adds the last row at the run's end time, unless a row is there already.
    Trajectory finish(double endTime);

private:
    const verify::Model& model_;
    const std::vector<verify::Program>& watched_;
    const WatchIndex& index_;
    Simulator& simulator_;
    verify::Evaluator evaluator_;
    bool deadlock_ = false;
    std::vector<double> row_;
    Trajectory trajectory_;
};

}  // namespace quorvel::stochastic
