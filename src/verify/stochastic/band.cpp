/*
 * Samples each added run at fixed grid times and gathers, per (time, expression) cell, one float
 * per run. finish() then reduces each cell to its mean and its 5% and 95% quantiles. Every run
 * must be added before finish(), which reorders the cells' values in place.
 */
#include "verify/stochastic/band.h"

#include <algorithm>

namespace quorvel::stochastic {
namespace {

// The most values kept across all cells, 64 Mi floats.
constexpr std::size_t maximumCells = std::size_t{64} << 20;

// The value at position q·(n − 1) among the sorted values, interpolated: with 20 values and q =
// 0.95, position 18.05 gives the 19th smallest plus 0.05 of the gap to the 20th. nth_element
// leaves only values at least as large after `below`, so their minimum is the next sorted value.
double quantile(std::vector<float>& values, double q) {
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(below), values.end());
    const double low = values[below];
    if (below + 1 >= values.size()) return low;
    const double high = *std::min_element(values.begin() + static_cast<std::ptrdiff_t>(below) + 1, values.end());
    return low + (position - static_cast<double>(below)) * (high - low);
}

}  // namespace

BandAccumulator::BandAccumulator(std::size_t expressions, std::size_t runs, double horizon, std::size_t gridPoints)
    : expressions_(expressions) {
    // Values per grid time; at least 1 so the division below is defined. With 3 expressions and
    // 1000 runs, at most 22369 grid points fit, and never fewer than 2, so the step horizon /
    // (gridPoints − 1) exists.
    const std::size_t perTime = std::max<std::size_t>(1, expressions * runs);
    gridPoints = std::max<std::size_t>(2, std::min(gridPoints, maximumCells / perTime));
    for (std::size_t g = 0; g < gridPoints; ++g)
        grid_.push_back(horizon * static_cast<double>(g) / static_cast<double>(gridPoints - 1));
    cells_.resize(gridPoints * expressions);
    for (auto& cell : cells_) cell.reserve(runs);
}

void BandAccumulator::add(const Trajectory& trajectory) {
    if (trajectory.rows() == 0) return;
    std::size_t row = 0;
    for (std::size_t g = 0; g < grid_.size(); ++g) {
        while (row + 1 < trajectory.rows() && trajectory.times[row + 1] <= grid_[g]) ++row;
        const double* values = trajectory.row(row);
        for (std::size_t e = 0; e < expressions_; ++e)
            cells_[g * expressions_ + e].push_back(static_cast<float>(values[e]));
    }
    ++added_;
}

Band BandAccumulator::finish() {
    Band band;
    // With no runs added the band is empty, and no quantile is taken of an empty cell.
    if (added_ == 0) return band;
    band.times = grid_;
    band.points.reserve(cells_.size());
    for (auto& cell : cells_) {
        double sum = 0;
        for (float v : cell) sum += v;
        const double mean = sum / static_cast<double>(cell.size());
        const double low = quantile(cell, 0.05);
        const double high = quantile(cell, 0.95);
        band.points.push_back({mean, low, high});
    }
    return band;
}

}  // namespace quorvel::stochastic
