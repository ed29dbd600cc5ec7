#include "experiment/level_statistics.h"

#include <algorithm>
#include <cmath>

namespace quorvel::experiment {
namespace {

// Levels beyond this go to the map, so that a node with huge levels
// cannot make every histogram huge.
constexpr std::int32_t reservedLimit = 4096;

}  // namespace

void LevelHistogram::reserve(std::int32_t levels) {
    const std::int32_t top = std::clamp(levels, 0, reservedLimit);
    counts_.assign(static_cast<std::size_t>(top) + 1, 0);
}

// The rare levels all lie above the inline ones (or below 0), so that
// `each` visits the inline counts between them in order.
void LevelHistogram::addRare(std::int32_t level, std::uint64_t count) {
    rare_[level] += count;
    total_ += count;
}

double LevelHistogram::mean() const {
    const std::uint64_t n = total();
    if (n == 0) return 0;
    // Integer sums are exact up to 2^63: levels below 2^31 times runs
    // below 2^32 do not reach it.
    long double sum = 0;
    each([&](std::int32_t level, std::uint64_t count) { sum += static_cast<long double>(level) * count; });
    return static_cast<double>(sum / n);
}

double LevelHistogram::sd() const {
    const std::uint64_t n = total();
    if (n < 2) return 0;
    const long double m = mean();
    long double squares = 0;
    each([&](std::int32_t level, std::uint64_t count) {
        const long double d = level - m;
        squares += d * d * count;
    });
    return static_cast<double>(std::sqrt(squares / (n - 1)));
}

std::int32_t LevelHistogram::quantile(double p) const {
    const std::uint64_t n = total();
    if (n == 0) return 0;
    // The smallest level with cumulative count >= ceil(p * n), at least 1.
    std::uint64_t rank = static_cast<std::uint64_t>(std::ceil(p * static_cast<double>(n) - 1e-9));
    rank = std::clamp<std::uint64_t>(rank, 1, n);
    std::uint64_t seen = 0;
    std::int32_t result = 0;
    bool found = false;
    each([&](std::int32_t level, std::uint64_t count) {
        if (found) return;
        seen += count;
        if (seen >= rank) {
            result = level;
            found = true;
        }
    });
    return result;
}

std::uint64_t LevelHistogram::count(std::int32_t level) const {
    if (level >= 0 && static_cast<std::size_t>(level) < counts_.size()) return counts_[static_cast<std::size_t>(level)];
    const auto it = rare_.find(level);
    return it == rare_.end() ? 0 : it->second;
}

std::uint64_t LevelHistogram::atLeast(std::int32_t level) const {
    std::uint64_t n = 0;
    each([&](std::int32_t l, std::uint64_t count) {
        if (l >= level) n += count;
    });
    return n;
}

LevelStatistics::LevelStatistics(const std::vector<std::int32_t>& levels, std::size_t points)
    : observables_(levels.size()), points_(points), cells_(levels.size() * points), maxima_(levels.size()) {
    for (std::size_t p = 0; p < points; ++p)
        for (std::size_t o = 0; o < observables_; ++o) cells_[p * observables_ + o].reserve(levels[o]);
    for (std::size_t o = 0; o < observables_; ++o) maxima_[o].reserve(levels[o]);
}

void LevelStatistics::add(const std::int32_t* values, const std::int32_t* maxima) {
    const std::size_t n = cells_.size();
    for (std::size_t i = 0; i < n; ++i) cells_[i].add(values[i]);
    for (std::size_t o = 0; o < observables_; ++o) maxima_[o].add(maxima[o]);
    ++runs_;
}

PointSummary LevelStatistics::at(std::size_t observable, std::size_t point) const {
    const LevelHistogram& h = cells_[point * observables_ + observable];
    return PointSummary{h.mean(), h.sd(), h.quantile(0.05), h.quantile(0.25), h.quantile(0.50),
                        h.quantile(0.75), h.quantile(0.95), true};
}

}  // namespace quorvel::experiment
