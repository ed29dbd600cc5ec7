// The exact (Clopper-Pearson) confidence interval of a probability
// estimated from independent runs, Student's t for the interval of a mean,
// and the regularized incomplete beta function both rest on.
#pragma once

#include <cstdint>

namespace quorvel::stochastic {

// I_x(a, b) for a, b > 0 and 0 <= x <= 1.
double betaRegularized(double a, double b, double x);

// The x in [0, 1] with I_x(a, b) = p, for 0 <= p <= 1.
double betaInverse(double a, double b, double p);

struct Interval {
    double low;
    double high;
};

// The interval that holds the true probability with at least the given
// confidence (0 < confidence < 1), after `successes` of `runs` runs
// (runs > 0). It is conservative: its coverage is never below the
// confidence, whatever the probability.
Interval clopperPearson(std::uint64_t successes, std::uint64_t runs, double confidence);

// The t with P(|T| > t) = alpha for Student's T of `degrees` degrees
// (degrees > 0, 0 < alpha < 1): a mean of n runs lies within t * sd / sqrt(n)
// of the truth with confidence 1 - alpha, for degrees = n - 1.
double studentQuantile(double degrees, double alpha);

}  // namespace quorvel::stochastic
