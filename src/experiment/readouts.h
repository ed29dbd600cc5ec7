// The readouts of one condition and observable, from its statistics on
// the grid: what a modeller used to compute by hand from the runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "experiment/level_statistics.h"

namespace quorvel::experiment {

// --threshold NAME>=L: the probability that a run reaches level L of the
// observable by the horizon.
struct Threshold {
    std::size_t observable = 0;
    std::int32_t level = 0;
};

struct Readout {
    double peak = 0;        // the largest mean on the grid
    double peakTime = 0;    // the first grid time with it
    double halfTime = 0;    // when the mean first reaches peak / 2, between grid times by linear interpolation
    double final = 0;       // the mean at the horizon
    double meanMax = 0;     // the mean over runs of each run's own maximum
    double meanMaxLow = 0;  // its 95% interval (normal approximation)
    double meanMaxHigh = 0;
    // For a threshold on this observable: the fraction of runs whose
    // maximum reached it, and its exact (Clopper-Pearson) 95% interval.
    std::optional<double> pThreshold;
    double pLow = 0;
    double pHigh = 0;
    // false for the ODE's readouts: one trajectory has no intervals (its
    // mean_max is its maximum on the sampling times, its p_threshold 1 or
    // 0 as it reaches the level there or not).
    bool intervals = true;
    // false for the exact simulator's: the distribution of a run's
    // maximum is not a transient quantity, so mean_max has no value.
    bool maxima = true;
};

// On the sampling times `times` (model time; the readouts' times are
// too) at the indices `points` of the grid.
Readout readout(const LevelStatistics& statistics, std::size_t observable, const std::vector<double>& times,
                const std::vector<std::size_t>& points, const std::optional<Threshold>& threshold);

// The same of the ODE's levels (`levels[point * observables + observable]`
// at the sampling times).
Readout meanFieldReadout(const std::vector<double>& levels, std::size_t observables, std::size_t observable,
                         const std::vector<double>& times, const std::vector<std::size_t>& points,
                         const std::optional<Threshold>& threshold);

// The same of an exact distribution's mean (`mean` at the sampling
// times): no mean_max, and for a threshold its exact probability
// `probability`, its low and high that less and plus `error` (a bound on
// its error), within [0, 1].
Readout exactReadout(const std::vector<double>& mean, const std::vector<double>& times,
                     const std::vector<std::size_t>& points, std::optional<double> probability, double error);

}  // namespace quorvel::experiment
