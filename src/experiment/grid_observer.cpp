/*
 * Records one run's observable levels at each grid time, and each observable's maximum, through
 * the simulator's calls to observe. finish must follow the run to fill the grid times after the
 * last firing.
 */
#include "experiment/grid_observer.h"

#include <algorithm>

namespace quorvel::experiment {

GridObserver::GridObserver(const std::vector<std::uint32_t>& slots, const std::vector<double>& grid)
    : slots_(slots), grid_(grid), current_(slots.size()), values_(slots.size() * grid.size()), maxima_(slots.size()) {}

bool GridObserver::observe(double time, const verify::State& state, std::int64_t transition) {
    const std::size_t width = slots_.size();
    // A firing at time t fills every unfilled grid point strictly before t with the levels before
    // it. For grid {0,1,2} and a firing at 1, only point 0 takes the old levels.
    if (transition >= 0) {
        // The grid times before this firing saw the levels before it.
        for (; next_ < grid_.size() && grid_[next_] < time; ++next_)
            std::copy(current_.begin(), current_.end(), values_.begin() + static_cast<std::ptrdiff_t>(next_ * width));
    }
    for (std::size_t o = 0; o < width; ++o) {
        const std::int32_t level = state.ints[slots_[o]];
        current_[o] = level;
        // A negative transition sets the maximum to the current level; after that the maximum only
        // grows.
        if (transition < 0 || level > maxima_[o]) maxima_[o] = level;
    }
    return false;
}

void GridObserver::finish() {
    const std::size_t width = slots_.size();
    for (; next_ < grid_.size(); ++next_)
        std::copy(current_.begin(), current_.end(), values_.begin() + static_cast<std::ptrdiff_t>(next_ * width));
}

}  // namespace quorvel::experiment
