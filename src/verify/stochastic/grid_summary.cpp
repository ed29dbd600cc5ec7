/*
 * Collects, for every pair of grid time and expression, a weighted distribution of values, kept as
 * a map from value to total weight, and prints summary statistics from it. Weights come either
 * from whole runs through add(run), which samples each trajectory as a step function at the grid
 * times, or from direct add calls with chosen weights. The cells form a single vector ordered by
 * time first, with one cell per expression. row reduces a cell to mean, standard deviation and
 * quantiles, and print calls row for every cell.
 */
#include "verify/stochastic/grid_summary.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "verify/stochastic/number_text.h"

namespace quorvel::stochastic {
namespace {

// Six significant digits keep the statistic columns short; grid times go through numberText
// instead, so they keep their full value.
std::string shortText(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", x);
    return text;
}

}  // namespace

GridSummary::GridSummary(std::size_t expressions, double horizon, std::size_t points) : expressions_(expressions) {
    for (std::size_t g = 0; g < points; ++g)
        times_.push_back(g + 1 == points ? horizon : horizon * static_cast<double>(g) / static_cast<double>(points - 1));
    cells_.resize(points * expressions);
}

GridSummary::GridSummary(std::size_t expressions, std::vector<double> times)
    : expressions_(expressions), times_(std::move(times)) {
    cells_.resize(times_.size() * expressions);
}

void GridSummary::add(const Trajectory& run) {
    // A trajectory without rows adds no weight to any cell.
    if (run.rows() == 0) return;
    std::size_t row = 0;
    for (std::size_t g = 0; g < times_.size(); ++g) {
        while (row + 1 < run.rows() && run.times[row + 1] <= times_[g]) ++row;
        for (std::size_t e = 0; e < expressions_; ++e) add(g, e, run.row(row)[e], 1.0);
    }
}

SummaryRow GridSummary::row(std::size_t time, std::size_t expression) const {
    const std::map<double, double>& cell = cells_[time * expressions_ + expression];
    double total = 0, sum = 0;
    for (const auto& [value, weight] : cell) total += weight, sum += weight * value;
    SummaryRow r{};
    // An empty cell, or a NaN total, gives a row of all zeros.
    if (!(total > 0)) return r;
    r.mean = sum / total;
    double squares = 0;
    for (const auto& [value, weight] : cell) squares += weight * (value - r.mean) * (value - r.mean);
    // This is the population deviation: squares are divided by the total weight, not by total
    // minus one.
    r.sd = std::sqrt(squares / total);
    double* quantiles[] = {&r.q05, &r.q25, &r.q50, &r.q75, &r.q95};
    const double levels[] = {0.05, 0.25, 0.5, 0.75, 0.95};
    for (int q = 0; q < 5; ++q) {
        double cumulative = 0;
        *quantiles[q] = cell.rbegin()->first;
        for (const auto& [value, weight] : cell) {
            cumulative += weight;
            // A hair below, so that rounding in a sum of probabilities does
            // not step past the value that reaches the level.
            if (cumulative >= levels[q] * total * (1 - 1e-12)) {
                *quantiles[q] = value;
                break;
            }
        }
    }
    return r;
}

void GridSummary::print(std::ostream& out, const std::vector<std::string>& names) const {
    for (std::size_t e = 0; e < expressions_; ++e) {
        // `names` needs at least one entry per expression; they are indexed without a check.
        out << names[e] << ":\n    time mean sd q05 q25 q50 q75 q95\n";
        for (std::size_t g = 0; g < times_.size(); ++g) {
            const SummaryRow r = row(g, e);
            out << "    " << numberText(times_[g]) << ' ' << shortText(r.mean) << ' ' << shortText(r.sd) << ' '
                << shortText(r.q05) << ' ' << shortText(r.q25) << ' ' << shortText(r.q50) << ' ' << shortText(r.q75)
                << ' ' << shortText(r.q95) << '\n';
        }
    }
}

}  // namespace quorvel::stochastic
