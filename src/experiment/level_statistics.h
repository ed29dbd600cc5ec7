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
    // `count` runs at `level` at once: a shard's counts, added in any
    // order to the same histogram.
    void add(std::int32_t level, std::uint64_t count) {
        if (count == 0) return;
        if (level >= 0 && static_cast<std::size_t>(level) < counts_.size()) {
            counts_[static_cast<std::size_t>(level)] += count;
            total_ += count;
        } else {
            addRare(level, count);
        }
    }
    std::uint64_t total() const { return total_; }

    // Visits (level, count) of every level seen, in increasing level.
    template <class F>
    void each(F f) const {
        auto rare = rare_.begin();
        for (; rare != rare_.end() && rare->first < 0; ++rare) f(rare->first, rare->second);
        for (std::size_t l = 0; l < counts_.size(); ++l)
            if (counts_[l]) f(static_cast<std::int32_t>(l), counts_[l]);
        for (; rare != rare_.end(); ++rare) f(rare->first, rare->second);
    }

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
    void addRare(std::int32_t level, std::uint64_t count = 1);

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

    // Runs made elsewhere (a shard's): `runs` more, whose levels the caller
    // adds to every cell and maximum itself.
    void addRuns(std::uint64_t runs) { runs_ += runs; }
    LevelHistogram& cell(std::size_t index) { return cells_[index]; }  // [point * observables + observable]
    LevelHistogram& maxima(std::size_t observable) { return maxima_[observable]; }

private:
    std::size_t observables_;
    std::size_t points_;
    std::uint64_t runs_ = 0;
    std::vector<LevelHistogram> cells_;  // [point * observables + observable]
    std::vector<LevelHistogram> maxima_;
};

}  // namespace quorvel::experiment
