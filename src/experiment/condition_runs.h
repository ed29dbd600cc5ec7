// The runs of one condition with the stochastic engine: a compiled model
// and the observables' slots in it in, the levels' statistics out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "experiment/level_statistics.h"
#include "experiment/run_plan.h"
#include "verify/model/model.h"

namespace quorvel::experiment {

struct ConditionRuns {
    LevelStatistics statistics;
    std::uint64_t runsDone = 0;  // fewer than the plan's (or its block's) when Ctrl-C stopped them
    std::uint64_t firings = 0;
    bool interrupted = false;
};

// Hands each run's grid values (as GridObserver::values) over in run
// order, for the runs' CSV; may be empty.
using RunSink = std::function<void(std::uint64_t run, const std::vector<std::int32_t>& values)>;

// Runs `plan.runs` runs of `model` (or the plan's block of them); run i
// draws the stream (seed, i) whatever the threads and the block, so the
// result does not depend on them. `levels`
// are the observables' levels (for the histograms' size). Throws Failure
// as the simulator does (an ill-formed model, an evaluation error).
ConditionRuns runCondition(const verify::Model& model, const std::vector<std::uint32_t>& slots,
                           const std::vector<std::int32_t>& levels, const RunPlan& plan, const std::string& name,
                           const RunSink& sink = {});

}  // namespace quorvel::experiment
