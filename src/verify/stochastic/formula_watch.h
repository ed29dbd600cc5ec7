// Watches a run for a state formula: ends it at the first state where the
// formula holds (or, for [] queries, where it fails).
#pragma once

#include "verify/model/evaluator.h"
#include "verify/model/model.h"
#include "verify/model/program.h"
#include "verify/stochastic/simulator.h"
#include "verify/stochastic/watch_index.h"

namespace quorvel::stochastic {

class FormulaWatch : public RunObserver {
public:
    // `until`: the value of the formula that ends the run; `index` is
    // WatchIndex(model, {formula}).
    FormulaWatch(const verify::Model& model, const verify::Program& formula, bool until, const WatchIndex& index,
                 Simulator& simulator);

    bool observe(double time, const verify::State& state, std::int64_t transition) override;

    bool seen() const { return seen_; }
    double when() const { return when_; }

private:
    const verify::Model& model_;
    const verify::Program& formula_;
    bool until_;
    const WatchIndex& index_;
    Simulator& simulator_;
    verify::Evaluator evaluator_;
    bool seen_ = false;
    double when_ = 0;
};

}  // namespace quorvel::stochastic
