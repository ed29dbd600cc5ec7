// The oracles the run tests rely on, checked against closed forms.
#include <gtest/gtest.h>

#include <cmath>

#include "chi_square.h"
#include "uniformization.h"

namespace quorvel::test {
namespace {

TEST(Uniformization, TwoStateChainMatchesItsClosedForm) {
    // 0 -> 1 at a, 1 -> 0 at b: P(1 at t) = a/(a+b) (1 - e^{-(a+b)t}).
    const double a = 0.7;
    const double b = 2.0;
    for (double t : {0.0, 0.1, 1.0, 5.0, 200.0}) {
        const auto p = transientDistribution(2, {{0, 1, a}, {1, 0, b}}, 0, t);
        EXPECT_NEAR(p[1], a / (a + b) * (1 - std::exp(-(a + b) * t)), 1e-10) << t;
        EXPECT_NEAR(p[0] + p[1], 1.0, 1e-10);
    }
}

TEST(Uniformization, PureDeathChainIsBinomial) {
    // n molecules decaying at k each: the count at t is Binomial(n, e^{-kt}).
    const int n = 12;
    const double k = 0.3;
    std::vector<Jump> jumps;
    for (int i = 1; i <= n; ++i) jumps.push_back({static_cast<std::size_t>(i), static_cast<std::size_t>(i - 1), k * i});
    const double t = 2.5;
    const auto p = transientDistribution(n + 1, jumps, n, t);
    const double s = std::exp(-k * t);
    for (int i = 0; i <= n; ++i) {
        const double binomial =
            std::exp(std::lgamma(n + 1) - std::lgamma(i + 1) - std::lgamma(n - i + 1)) * std::pow(s, i) *
            std::pow(1 - s, n - i);
        EXPECT_NEAR(p[static_cast<std::size_t>(i)], binomial, 1e-10) << i;
    }
}

TEST(ChiSquare, TailMatchesTabulatedQuantiles) {
    struct Case {
        double x, degrees, tail;
    };
    const Case cases[] = {{3.841459, 1, 0.05}, {6.634897, 1, 0.01}, {18.307038, 10, 0.05},
                          {2.0, 2, std::exp(-1.0)}, {124.342113, 100, 0.05}, {0.0, 4, 1.0}};
    for (const auto& c : cases) EXPECT_NEAR(chiSquareTail(c.x, c.degrees), c.tail, 1e-6) << c.x << "," << c.degrees;
}

TEST(ChiSquare, RejectsAWrongDistributionAndAcceptsTheRightOne) {
    // 1000 draws of a fair die's exact expected counts, and of a die whose
    // six comes up twice as often.
    const std::vector<double> fair(6, 1.0 / 6);
    EXPECT_GT(chiSquareTest({167, 167, 166, 167, 166, 167}, fair).pValue, 0.99);
    EXPECT_LT(chiSquareTest({143, 143, 143, 143, 142, 286}, fair).pValue, 1e-6);
    // Cells of small expectation are pooled, not dropped.
    EXPECT_LT(chiSquareTest({960, 0, 0, 40}, {0.99, 0.004, 0.004, 0.002}).pValue, 1e-6);
}

}  // namespace
}  // namespace quorvel::test
