/*
 * Turns one observable's time course in one condition into readouts: peak, peak time, half-time
 * and final level from the mean on the grid, plus per-run maxima and threshold probabilities where
 * the source has them. Each of the three entry points gathers the mean at the grid's points and
 * passes it to meanReadout. It then fills only what its source supports and switches off intervals
 * or maxima otherwise.
 */
#include "experiment/readouts.h"

#include <algorithm>
#include <cmath>

#include "verify/stochastic/clopper_pearson.h"

namespace quorvel::experiment {
namespace {

// The level for both the Student's t margin on mean_max and the Clopper-Pearson interval on
// p_threshold.
constexpr double confidence = 0.95;

}  // namespace

namespace {

// Peak, its time, the time to half of it and the final value of a mean on
// the grid.
void meanReadout(Readout& r, const std::vector<double>& grid, const std::vector<double>& mean) {
    // Strict > keeps the first grid point of a tied peak; grid and mean share one length, which
    // must be at least one for mean.back() below.
    std::size_t peakAt = 0;
    for (std::size_t p = 1; p < grid.size(); ++p)
        if (mean[p] > mean[peakAt]) peakAt = p;
    r.peak = mean[peakAt];
    r.peakTime = grid[peakAt];
    r.final = mean.back();
    const double half = r.peak / 2;
    for (std::size_t p = 0; p < grid.size(); ++p) {
        if (mean[p] < half) continue;
        // At the first point, or on a flat step where the division below would be by zero, the
        // crossing is taken at this grid time.
        if (p == 0 || mean[p] == mean[p - 1]) {
            r.halfTime = grid[p];
        } else {
            // With means 4 and 10 at times 1 and 2 and a peak of 10, half is 5, f = 1/6 and
            // halfTime is about 1.167.
            const double f = (half - mean[p - 1]) / (mean[p] - mean[p - 1]);
            r.halfTime = grid[p - 1] + f * (grid[p] - grid[p - 1]);
        }
        break;
    }
}

}  // namespace

Readout readout(const LevelStatistics& statistics, std::size_t observable, const std::vector<double>& times,
                const std::vector<std::size_t>& points, const std::optional<Threshold>& threshold) {
    Readout r;
    std::vector<double> grid(points.size());
    std::vector<double> mean(points.size());
    for (std::size_t p = 0; p < points.size(); ++p) {
        grid[p] = times[points[p]];
        mean[p] = statistics.at(observable, points[p]).mean;
    }
    meanReadout(r, grid, mean);
    const LevelHistogram& maxima = statistics.maxima(observable);
    const std::uint64_t n = maxima.total();
    r.meanMax = maxima.mean();
    // Student's t, as quorvel-verify's E[<=T; N](max: e) answers it.
    const double margin =
        n > 1 ? stochastic::studentQuantile(static_cast<double>(n - 1), 1 - confidence) * maxima.sd() / std::sqrt(static_cast<double>(n))
              : 0;
    // With one run or none the margin is 0 and the interval collapses onto the mean.
    r.meanMaxLow = r.meanMax - margin;
    r.meanMaxHigh = r.meanMax + margin;
    // n > 0 keeps the fraction from dividing by zero; without a threshold pThreshold stays empty.
    if (threshold && n > 0) {
        const std::uint64_t reached = maxima.atLeast(threshold->level);
        r.pThreshold = static_cast<double>(reached) / static_cast<double>(n);
        const stochastic::Interval i = stochastic::clopperPearson(reached, n, confidence);
        r.pLow = i.low;
        r.pHigh = i.high;
    }
    return r;
}

Readout meanFieldReadout(const std::vector<double>& levels, std::size_t observables, std::size_t observable,
                         const std::vector<double>& times, const std::vector<std::size_t>& points,
                         const std::optional<Threshold>& threshold) {
    Readout r;
    r.intervals = false;
    std::vector<double> grid(points.size());
    std::vector<double> mean(points.size());
    for (std::size_t p = 0; p < points.size(); ++p) {
        grid[p] = times[points[p]];
        mean[p] = levels[points[p] * observables + observable];
    }
    meanReadout(r, grid, mean);
    // The maximum is taken over every sampling time, not only the grid points, starting from the
    // first time's level.
    r.meanMax = levels.empty() ? 0 : levels[observable];
    for (std::size_t p = 0; p < times.size(); ++p) r.meanMax = std::max(r.meanMax, levels[p * observables + observable]);
    r.meanMaxLow = r.meanMaxHigh = r.meanMax;
    // A maximum of 49.7 against a level of 50 gives 0.
    if (threshold) r.pThreshold = r.meanMax >= threshold->level ? 1.0 : 0.0;
    return r;
}

Readout exactReadout(const std::vector<double>& mean, const std::vector<double>& times,
                     const std::vector<std::size_t>& points, std::optional<double> probability, double error) {
    Readout r;
    r.maxima = false;
    std::vector<double> grid(points.size()), shown(points.size());
    for (std::size_t p = 0; p < points.size(); ++p) {
        grid[p] = times[points[p]];
        shown[p] = mean[points[p]];
    }
    meanReadout(r, grid, shown);
    if (probability) {
        r.pThreshold = probability;
        // Clamped into [0, 1]: a probability of 0.98 with error 0.05 gives 0.93 to 1.
        r.pLow = std::max(0.0, *probability - error);
        r.pHigh = std::min(1.0, *probability + error);
    }
    return r;
}

}  // namespace quorvel::experiment
