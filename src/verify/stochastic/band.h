// The mean and the 5-95% band of each expression over many runs, on a grid
// of times: what a plot of N > 1 runs shows.
#pragma once

#include <cstddef>
#include <vector>

#include "verify/stochastic/trajectory.h"

namespace quorvel::stochastic {

struct BandPoint {
    double mean;
    double low;   // the 5% quantile
    double high;  // the 95% quantile
};

struct Band {
    std::vector<double> times;
    std::vector<BandPoint> points;  // time after time, one per expression
};

class BandAccumulator {
public:
    // The grid has `gridPoints` times from 0 to `horizon` (fewer when the
    // runs times expressions would not fit in a few hundred megabytes).
    BandAccumulator(std::size_t expressions, std::size_t runs, double horizon, std::size_t gridPoints = 500);

    // Adds one finished run, in any order; runs that are never added (a
    // batch that was stopped) are left out of the band.
    void add(const Trajectory& trajectory);

    // Quantiles interpolate linearly between the sorted runs' values.
    Band finish();

private:
    std::size_t expressions_;
    std::vector<double> grid_;
    std::size_t added_ = 0;
    std::vector<std::vector<float>> cells_;  // one per (time, expression): a value per run
};

}  // namespace quorvel::stochastic
