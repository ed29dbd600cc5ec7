#include "verify/stochastic/clopper_pearson.h"

#include <optional>

#include <gtest/gtest.h>

#include <cmath>

#include "verify/stochastic/run_count.h"

namespace quorvel::stochastic {
namespace {

TEST(BetaRegularized, MatchesClosedForms) {
    struct Case {
        double a, b, x, expected;
    };
    const Case cases[] = {
        {1, 1, 0.3, 0.3},
        {3, 1, 0.6, std::pow(0.6, 3)},
        {1, 4, 0.2, 1 - std::pow(0.8, 4)},
        {7.5, 7.5, 0.5, 0.5},
        {200, 200, 0.5, 0.5},
        // I_x(2, 2) = 3x^2 - 2x^3
        {2, 2, 0.25, 3 * 0.0625 - 2 * 0.015625},
        {2, 2, 0.9, 3 * 0.81 - 2 * 0.729},
        {5, 5, 0.0, 0.0},
        {5, 5, 1.0, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(betaRegularized(c.a, c.b, c.x), c.expected, 1e-12) << c.a << "," << c.b << "," << c.x;
}

TEST(BetaInverse, UndoesTheFunction) {
    for (double a : {0.5, 1.0, 3.0, 40.0, 900.0})
        for (double b : {0.5, 2.0, 17.0, 1000.0})
            for (double p : {0.001, 0.025, 0.5, 0.975, 0.999})
                EXPECT_NEAR(betaRegularized(a, b, betaInverse(a, b, p)), p, 1e-10) << a << "," << b << "," << p;
}

TEST(ClopperPearson, MatchesPublishedIntervals) {
    struct Case {
        std::uint64_t successes, runs;
        double confidence, low, high;
    };
    const Case cases[] = {
        // Zero and all successes have closed forms: 1 - (alpha/2)^(1/n).
        {0, 10, 0.95, 0.0, 1 - std::pow(0.025, 0.1)},
        {10, 10, 0.95, std::pow(0.025, 0.1), 1.0},
        {0, 738, 0.95, 0.0, 1 - std::pow(0.025, 1.0 / 738)},
        // Solved by bisection on the binomial sums themselves.
        {5, 10, 0.95, 0.187086, 0.812914},
        {1, 10, 0.95, 0.002529, 0.445016},
        {50, 100, 0.95, 0.398321, 0.601679},
        {3, 20, 0.99, 0.017643, 0.449465},
    };
    for (const auto& c : cases) {
        const Interval interval = clopperPearson(c.successes, c.runs, c.confidence);
        EXPECT_NEAR(interval.low, c.low, 2e-6) << c.successes << " of " << c.runs;
        EXPECT_NEAR(interval.high, c.high, 2e-6) << c.successes << " of " << c.runs;
    }
}

TEST(RunsForPrecision, FollowsHoeffdingAndItsIntervalIsNarrowEnough) {
    struct Case {
        double epsilon, alpha;
        std::uint64_t runs;
    };
    const Case cases[] = {{0.05, 0.05, 738}, {0.01, 0.05, 18445}, {0.1, 0.01, 265}, {0.05, 0.5, 278}};
    for (const auto& c : cases) {
        EXPECT_EQ(runsForPrecision(c.epsilon, c.alpha), std::optional<std::uint64_t>(c.runs)) << c.epsilon << "," << c.alpha;
        // The widest interval is at half the runs succeeding.
        const Interval interval = clopperPearson(c.runs / 2, c.runs, 1 - c.alpha);
        EXPECT_LE(interval.high - interval.low, 2 * c.epsilon);
    }
}

// A precision whose count would not fit the integer (1e-10 gives about
// 1.8e20) or passes the maximum is refused, not wrapped; on either side of
// the maximum (about 1.36e-6 at alpha 0.05) the count is exact or refused.
TEST(RunsForPrecision, RefusesCountsBeyondTheMaximum) {
    EXPECT_EQ(runsForPrecision(1e-10, 0.05), std::nullopt);
    EXPECT_EQ(runsForPrecision(1e-300, 0.5), std::nullopt);
    EXPECT_GT(runsNeeded(1e-10, 0.05), 1e20);
    EXPECT_EQ(runsForPrecision(1.3e-6, 0.05), std::nullopt);
    const std::optional<std::uint64_t> below = runsForPrecision(1.5e-6, 0.05);
    ASSERT_TRUE(below);
    EXPECT_EQ(*below, static_cast<std::uint64_t>(runsNeeded(1.5e-6, 0.05)));
    EXPECT_LE(*below, maxRuns);
}

}  // namespace
}  // namespace quorvel::stochastic
