#include "verify/stochastic/random_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "chi_square.h"

namespace quorvel::stochastic {
namespace {

TEST(RandomStream, SameSeedBatchAndRunGiveTheSameStreamOthersDiffer) {
    RandomStream a(42, 3, 7);
    RandomStream b(42, 3, 7);
    // Each differs from a in one of the three, or has two swapped.
    RandomStream others[] = {{42, 3, 8}, {43, 3, 7}, {42, 4, 7}, {42, 7, 3}, {3, 42, 7}};
    int same[5] = {};
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t x = a.next();
        ASSERT_EQ(x, b.next());
        for (int k = 0; k < 5; ++k) same[k] += x == others[k].next();
    }
    for (int k = 0; k < 5; ++k) EXPECT_EQ(same[k], 0) << k;
}

TEST(RandomStream, UniformStaysInsideTheOpenInterval) {
    RandomStream random(1, 0, 0);
    for (int i = 0; i < 100000; ++i) {
        const double u = random.uniform();
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

// Fixed seeds: these pass or fail the same way on every run.
TEST(RandomStream, BelowIsUniformAcrossRuns) {
    const std::uint64_t n = 7;
    std::vector<std::uint64_t> counts(n, 0);
    for (std::uint64_t run = 0; run < 20000; ++run) {
        RandomStream random(99, 0, run);
        ++counts[random.below(n)];  // the first draw of each run: streams are independent
    }
    const auto test = quorvel::test::chiSquareTest(counts, std::vector<double>(n, 1.0 / n));
    EXPECT_GT(test.pValue, 0.001) << "chi-square " << test.statistic;
}

TEST(RandomStream, ExponentialHasItsDistribution) {
    // Ten cells of equal probability under rate 2.5.
    const double rate = 2.5;
    std::vector<std::uint64_t> counts(10, 0);
    RandomStream random(5, 0, 0);
    for (int i = 0; i < 50000; ++i) {
        const double x = random.exponential(rate);
        const double cdf = 1 - std::exp(-rate * x);
        ++counts[std::min<std::size_t>(9, static_cast<std::size_t>(cdf * 10))];
    }
    const auto test = quorvel::test::chiSquareTest(counts, std::vector<double>(10, 0.1));
    EXPECT_GT(test.pValue, 0.001) << "chi-square " << test.statistic;
}

}  // namespace
}  // namespace quorvel::stochastic
