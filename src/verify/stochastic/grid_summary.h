// Per expression and time of a grid: the distribution of its value, as
// weights of the values it takes, and the mean, standard deviation and
// quantiles printed from it. The runs add one weight per run (simulate
// --summary); the exact analysis adds each state's probability
// (simulate --method exact). The levels are small integers, so a cell
// holds a handful of values and memory does not grow with the runs.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "verify/stochastic/trajectory.h"

namespace quorvel::stochastic {

struct SummaryRow {
    double mean, sd;
    double q05, q25, q50, q75, q95;
};

class GridSummary {
public:
    // `points` >= 2 times from 0 to `horizon`, both included.
    GridSummary(std::size_t expressions, double horizon, std::size_t points);
    // At the given times (increasing, at least one).
    GridSummary(std::size_t expressions, std::vector<double> times);

    const std::vector<double>& times() const { return times_; }
    void add(std::size_t time, std::size_t expression, double value, double weight) {
        cells_[time * expressions_ + expression][value] += weight;
    }
    // A run: its value at each grid time is the one it had last at or before it.
    void add(const Trajectory& run);

    // The q-quantile is the smallest value whose cumulative weight reaches
    // q of the whole (exact for a distribution of few values).
    SummaryRow row(std::size_t time, std::size_t expression) const;

    // Per expression its name, a header line and a line per grid time:
    // "time mean sd q05 q25 q50 q75 q95".
    void print(std::ostream& out, const std::vector<std::string>& names) const;

private:
    std::size_t expressions_;
    std::vector<double> times_;
    std::vector<std::map<double, double>> cells_;  // time after time, one per expression
};

}  // namespace quorvel::stochastic
