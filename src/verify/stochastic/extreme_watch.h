// Watches a run for the largest (or smallest) value an expression takes,
// over the initial state and the state after every firing: what
// E[<=T; N](max: e) averages over the runs.
#pragma once

#include "verify/model/evaluator.h"
#include "verify/model/model.h"
#include "verify/model/program.h"
#include "verify/stochastic/simulator.h"
#include "verify/stochastic/watch_index.h"

namespace quorvel::stochastic {

class ExtremeWatch : public RunObserver {
public:
    // `index` is WatchIndex(model, {value}).
    ExtremeWatch(const verify::Model& model, const verify::Program& value, bool largest, const WatchIndex& index,
                 Simulator& simulator);

    bool observe(double time, const verify::State& state, std::int64_t transition) override;
    double extreme() const { return extreme_; }

private:
    const verify::Model& model_;
    const verify::Program& value_;
    bool largest_;
    const WatchIndex& index_;
    Simulator& simulator_;
    verify::Evaluator evaluator_;
    bool seen_ = false;
    double extreme_ = 0;
};

}  // namespace quorvel::stochastic
