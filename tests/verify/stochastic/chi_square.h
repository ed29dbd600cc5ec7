// Pearson's chi-square goodness-of-fit test, for comparing the outcomes
// of many runs with an exact distribution.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvel::test {

// P(X >= x) for X chi-square with `degrees` degrees of freedom.
double chiSquareTail(double x, double degrees);

struct ChiSquare {
    double statistic;
    double degrees;
    double pValue;
};

// Cells whose expected count is below 5 are pooled (in order) so that the
// approximation holds; `expected` are probabilities summing to 1.
ChiSquare chiSquareTest(const std::vector<std::uint64_t>& observed, const std::vector<double>& expected);

}  // namespace quorvel::test
