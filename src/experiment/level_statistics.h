// What the runs of one condition leave: per observable and grid point a
// histogram of the levels seen there, and per observable a histogram of
// each run's maximum. Levels are small integers, so the quantiles are
// exact and the memory depends on the levels and the grid, never on the
// number of runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace quorvel::experiment {

// Counts of integer levels >= 0.
class LevelHistogram {
public:
    void add(std::int32_t level) {
        if (level >= 0 && static_cast<std::size_t>(level) < counts_.size()) {
            ++counts_[static_cast<std::size_t>(level)];
            ++total_;
        } else {
            addRare(level);
        }
    }
    std::uint64_t total() const { return total_; }

    // Reserves room for the levels 0..levels without the slower path.
    void reserve(std::int32_t levels);

    double mean() const;
    // The sample standard deviation (0 for one run).
    double sd() const;
    // The smallest level whose cumulative count reaches p of the runs
    // (0 < p <= 1): the inverse of the empirical distribution.
    std::int32_t quantile(double p) const;
    // Runs with exactly this level.
    std::uint64_t count(std::int32_t level) const;
    // Runs whose level is at least `level`.
    std::uint64_t atLeast(std::int32_t level) const;

private:
    void addRare(std::int32_t level);
    template <class F>
    void each(F f) const;

    std::vector<std::uint64_t> counts_;
    std::map<std::int32_t, std::uint64_t> rare_;  // beyond the reserved levels
    std::uint64_t total_ = 0;
};

struct PointSummary {
    double mean, sd;
    std::int32_t q05, q25, q50, q75, q95;
    bool quantiles = true;  // false for a level that is no distribution (the ODE's)
};

class LevelStatistics {
public:
    // `levels[o]`: the levels each observable is expected within.
    LevelStatistics(const std::vector<std::int32_t>& levels, std::size_t points);

    // One run: `values` holds points × observables levels (point after
    // point), `maxima` one per observable.
    void add(const std::int32_t* values, const std::int32_t* maxima);

    std::uint64_t runs() const { return runs_; }
    std::size_t observables() const { return observables_; }
    std::size_t points() const { return points_; }
    PointSummary at(std::size_t observable, std::size_t point) const;
    const LevelHistogram& cell(std::size_t observable, std::size_t point) const {
        return cells_[point * observables_ + observable];
    }
    const LevelHistogram& maxima(std::size_t observable) const { return maxima_[observable]; }

private:
    std::size_t observables_;
    std::size_t points_;
    std::uint64_t runs_ = 0;
    std::vector<LevelHistogram> cells_;  // [point * observables + observable]
    std::vector<LevelHistogram> maxima_;
};

}  // namespace quorvel::experiment
