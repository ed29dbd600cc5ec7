/*
 * Compares simulated means with measured series. samplingTimes merges the grid with the measured
 * times inside the horizon, so the runs can sample both. fitData then finds each measured point by
 * exact lookup among those same times, so the times it is given must be the ones samplingTimes
 * returned. Each fit sums the squared differences from the mean, and gives chi-square only when
 * every matched point has a positive sd. writeFit prints one TSV row per fit.
 */
#include "experiment/data_fit.h"

#include <algorithm>

#include "base/failure.h"
#include "experiment/result_tables.h"

namespace quorvel::experiment {

std::vector<double> samplingTimes(const std::vector<double>& grid, const std::vector<MeasuredSeries>& data,
                                  std::vector<std::size_t>& points) {
    std::vector<double> times = grid;
    // The horizon is the grid's last time; with an empty grid it is 0, so only measured times of
    // exactly 0 are kept.
    const double until = grid.empty() ? 0 : grid.back();
    for (const MeasuredSeries& s : data)
        for (const MeasuredPoint& p : s.points)
            if (p.time >= 0 && p.time <= until) times.push_back(p.time);
    std::sort(times.begin(), times.end());
    // Sorting and then removing adjacent repeats leaves each time once. With the grid 0, 50, 100
    // and measured times 50 and 75, times become 0, 50, 75, 100 and points become 0, 1, 3.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    points.clear();
    for (double t : grid)
        points.push_back(static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), t) - times.begin()));
    return times;
}

namespace {

DataFit fitOne(const ExperimentResult& result, const std::vector<double>& times, const MeasuredSeries& s,
               std::size_t condition) {
    DataFit fit;
    fit.condition = condition;
    fit.observable = s.observable;
    bool weighted = true;
    double chi = 0;
    for (const MeasuredPoint& p : s.points) {
        // Measured times that samplingTimes dropped are not found by this exact lookup, so their
        // points are left out of the fit and its count.
        const auto at = std::lower_bound(times.begin(), times.end(), p.time);
        if (at == times.end() || *at != p.time) continue;  // beyond the horizon
        const auto point = static_cast<std::size_t>(at - times.begin());
        const double d =
            p.value - summaryAt(result.conditions[condition], s.observable, point, result.observables.size()).mean;
        fit.sumSquares += d * d;
        // One point without a positive sd is enough to leave chi-square absent, though its square
        // still enters sumSquares.
        if (p.sd > 0) chi += d * d / (p.sd * p.sd);
        else weighted = false;
        ++fit.points;
    }
    // A series with no matched point also gets no chi-square.
    if (weighted && fit.points > 0) fit.chiSquare = chi;
    return fit;
}

}  // namespace

std::vector<DataFit> fitData(const ExperimentResult& result, const std::vector<double>& times,
                             const std::vector<MeasuredSeries>& data) {
    std::vector<DataFit> fits;
    for (const MeasuredSeries& s : data) {
        // A series bound to one condition gets one fit; a series for every condition gets one fit
        // per condition, in condition order.
        if (!s.everyCondition) {
            fits.push_back(fitOne(result, times, s, s.condition));
            continue;
        }
        for (std::size_t c = 0; c < result.conditions.size(); ++c) fits.push_back(fitOne(result, times, s, c));
    }
    return fits;
}

void writeFit(std::ostream& out, const ExperimentResult& result, const std::vector<DataFit>& fits) {
    out << "condition\tobservable\tpoints\tsum_squares\tchi2\n";
    for (const DataFit& f : fits) {
        out << result.conditions[f.condition].name << '\t' << result.observables[f.observable].label << '\t' << f.points
            << '\t' << tableNumber(f.sumSquares) << '\t' << (f.chiSquare ? tableNumber(*f.chiSquare) : "") << '\n';
    }
}

}  // namespace quorvel::experiment
