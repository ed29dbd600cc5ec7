// Samples one run at the grid's times: the level of each observable at a
// grid time is the one after the last firing at or before it. Also keeps
// each observable's maximum over the whole run, between grid times too.
#pragma once

#include <cstdint>
#include <vector>

#include "verify/model/state.h"
#include "verify/stochastic/simulator.h"

namespace quorvel::experiment {

class GridObserver : public stochastic::RunObserver {
public:
    GridObserver(const std::vector<std::uint32_t>& slots, const std::vector<double>& grid);

    bool observe(double time, const verify::State& state, std::int64_t transition) override;
    // Fills the grid times after the last firing; call when the run ended.
    void finish();

    // points × observables levels, point after point.
    std::vector<std::int32_t>& values() { return values_; }
    std::vector<std::int32_t>& maxima() { return maxima_; }

private:
    const std::vector<std::uint32_t>& slots_;
    const std::vector<double>& grid_;
    std::size_t next_ = 0;  // the first grid point not yet filled
    std::vector<std::int32_t> current_;
    std::vector<std::int32_t> values_;
    std::vector<std::int32_t> maxima_;
};

}  // namespace quorvel::experiment
