// The histograms against the same statistics computed from the sorted
// levels themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "experiment/level_statistics.h"

namespace quorvel::experiment {
namespace {

struct HistogramCase {
    const char* what;
    std::int32_t reserved;
    std::vector<std::int32_t> levels;
};

// The inverse of the empirical distribution: the ceil(p n)-th smallest.
std::int32_t sortedQuantile(std::vector<std::int32_t> v, double p) {
    std::sort(v.begin(), v.end());
    // The 1e-9 keeps a p * n that is an integer, such as 0.05 * 20 = 1, from rounding up to the
    // next rank; with one run, 0.05 gives ceil(0.05) = 1, the smallest level.
    const auto rank = static_cast<std::size_t>(std::max(1.0, std::ceil(p * static_cast<double>(v.size()) - 1e-9)));
    // Clamped to n, so that p = 1.0 picks the largest level.
    return v[std::min(rank, v.size()) - 1];
}

TEST(LevelHistogram, AgreesWithTheSortedLevels) {
    const HistogramCase cases[] = {
        {"one run", 15, {7}},
        {"all equal", 15, {3, 3, 3, 3}},
        {"twenty runs, the quantiles on rank boundaries", 15, {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 6, 7, 8, 15}},
        {"levels beyond the reserved ones", 3, {0, 2, 9, 9, 40000, 3, 1}},
        {"levels beyond the reserved limit", 100000, {99999, 5, 70000, 0}},
    };
    for (const HistogramCase& c : cases) {
        SCOPED_TRACE(c.what);
        LevelHistogram h;
        // Reserving 3 leaves 9 and 40000 outside the reserved levels, and 100000 leaves none of
        // the levels outside them; both must give the same statistics.
        h.reserve(c.reserved);
        for (std::int32_t l : c.levels) h.add(l);
        ASSERT_EQ(h.total(), c.levels.size());
        double sum = 0;
        for (std::int32_t l : c.levels) sum += l;
        const double mean = sum / static_cast<double>(c.levels.size());
        double squares = 0;
        for (std::int32_t l : c.levels) squares += (l - mean) * (l - mean);
        // The sample deviation, dividing by n - 1; a single run has sd 0.
        const double sd = c.levels.size() > 1 ? std::sqrt(squares / static_cast<double>(c.levels.size() - 1)) : 0;
        // The tolerance grows with the value's size, with an absolute 1e-9 floor near zero.
        EXPECT_NEAR(h.mean(), mean, 1e-9 * (1 + mean));
        EXPECT_NEAR(h.sd(), sd, 1e-9 * (1 + sd));
        // Levels are integers, so every quantile must match the sorted levels exactly.
        for (double p : {0.05, 0.25, 0.5, 0.75, 0.95, 1.0}) EXPECT_EQ(h.quantile(p), sortedQuantile(c.levels, p)) << p;
        for (std::int32_t l : c.levels) {
            EXPECT_EQ(h.count(l), static_cast<std::uint64_t>(std::count(c.levels.begin(), c.levels.end(), l)));
            // atLeast(l) counts the runs whose level is l or above.
            EXPECT_EQ(h.atLeast(l),
                      static_cast<std::uint64_t>(std::count_if(c.levels.begin(), c.levels.end(), [&](std::int32_t x) { return x >= l; })));
        }
    }
}

TEST(LevelStatistics, KeepsPointsAndObservablesApart) {
    // Two observables on three points; each run's values point after point.
    LevelStatistics s({5, 5}, 3);
    const std::int32_t run1[] = {1, 0, 2, 0, 3, 0};
    const std::int32_t run2[] = {1, 5, 4, 5, 5, 5};
    const std::int32_t max1[] = {3, 0};
    const std::int32_t max2[] = {5, 5};
    s.add(run1, max1);
    s.add(run2, max2);
    EXPECT_EQ(s.runs(), 2u);
    // Values sit at point * 2 + observable, so observable 0 at point 1 is 2 in run 1 and 4 in run
    // 2, giving the mean of 3 checked below.
    EXPECT_DOUBLE_EQ(s.at(0, 0).mean, 1);
    EXPECT_DOUBLE_EQ(s.at(0, 1).mean, 3);
    EXPECT_DOUBLE_EQ(s.at(0, 2).mean, 4);
    EXPECT_DOUBLE_EQ(s.at(1, 1).mean, 2.5);
    // Observable 1 at point 2 holds 0 and 5 over the two runs, so q95 is the larger and q05 the
    // smaller.
    EXPECT_EQ(s.at(1, 2).q95, 5);
    EXPECT_EQ(s.at(1, 2).q05, 0);
    // Observable 0's maxima are 3 and 5, with mean 4.
    EXPECT_DOUBLE_EQ(s.maxima(0).mean(), 4);
}

}  // namespace
}  // namespace quorvel::experiment
