/*
 * Evaluates the regularized incomplete beta function I_x(a, b) by a continued fraction, inverts it
 * in x by bisection, and turns that inverse into Clopper-Pearson bounds and Student's t quantiles.
 * betaRegularized chooses between I_x(a, b) and 1 - I_{1-x}(b, a), whichever uses the fraction on
 * the side where it converges fast. betaInverse calls betaRegularized once per halving.
 * clopperPearson and studentQuantile are thin wrappers over betaInverse, and no state is kept
 * between calls.
 */
#include "verify/stochastic/clopper_pearson.h"

#include <cmath>

namespace quorvel::stochastic {
namespace {

// The continued fraction of I_x(a, b) by the modified Lentz method; it
// converges fast for x < (a + 1) / (a + b + 2).
double betaFraction(double a, double b, double x) {
    // tiny replaces any denominator that reaches zero, so the Lentz recurrences never divide by
    // zero; epsilon is the relative change of h below which the product is taken as converged.
    constexpr double tiny = 1e-300;
    constexpr double epsilon = 1e-16;
    double c = 1.0;
    double d = 1.0 - (a + b) * x / (a + 1.0);
    if (std::fabs(d) < tiny) d = tiny;
    d = 1.0 / d;
    double h = d;
    for (int m = 1; m <= 10000; ++m) {
        const double m2 = 2.0 * m;
        // Each pass applies the even term m(b - m)x / ((a + 2m - 1)(a + 2m)) and then the odd term
        // below.
        double step = m * (b - m) * x / ((a + m2 - 1.0) * (a + m2));
        d = 1.0 + step * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1.0 + step / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1.0 / d;
        h *= d * c;
        step = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1.0));
        d = 1.0 + step * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1.0 + step / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        // Ends once the last factor moves h by less than epsilon; if 10000 passes never get there,
        // h is returned as it stands.
        if (std::fabs(delta - 1.0) < epsilon) break;
    }
    return h;
}

}  // namespace

double betaRegularized(double a, double b, double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    const double logFront =
        std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x);
    const double front = std::exp(logFront);
    // Above the switch point, the symmetry I_x(a, b) = 1 - I_{1-x}(b, a) moves the evaluation
    // below the swapped switch point, where the fraction converges fast again.
    if (x < (a + 1.0) / (a + b + 2.0)) return front * betaFraction(a, b, x) / a;
    return 1.0 - front * betaFraction(b, a, 1.0 - x) / b;
}

double betaInverse(double a, double b, double p) {
    if (p <= 0.0) return 0.0;
    if (p >= 1.0) return 1.0;
    // I_x is increasing in x: bisection is slow but cannot fail, and 200
    // halvings reach the resolution of a double anywhere in [0, 1].
    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < 200; ++i) {
        const double middle = 0.5 * (low + high);
        // Stops early once the midpoint can no longer be told apart from an end in double
        // precision.
        if (middle <= low || middle >= high) break;
        if (betaRegularized(a, b, middle) < p) low = middle;
        else high = middle;
    }
    return 0.5 * (low + high);
}

Interval clopperPearson(std::uint64_t successes, std::uint64_t runs, double confidence) {
    const double alpha = 1.0 - confidence;
    const auto x = static_cast<double>(successes);
    const auto n = static_cast<double>(runs);
    Interval interval{0.0, 1.0};
    // With no successes the lower bound stays 0, and with all successes the upper bound stays 1.
    // Example: 0 of 10 runs at confidence 0.95 gives low 0 and high = betaInverse(1, 10, 0.975),
    // and Beta(1, 10) has CDF 1 - (1 - x)^10, so high = 1 - 0.025^(1/10) ≈ 0.3085.
    if (successes > 0) interval.low = betaInverse(x, n - x + 1.0, alpha / 2.0);
    if (successes < runs) interval.high = betaInverse(x + 1.0, n - x, 1.0 - alpha / 2.0);
    return interval;
}

// I_x(degrees / 2, 1 / 2) = alpha at x = degrees / (degrees + t^2).
double studentQuantile(double degrees, double alpha) {
    const double x = betaInverse(degrees / 2, 0.5, alpha);
    // Solving x = d / (d + t^2) for t gives t = sqrt(d(1 - x) / x), so alpha is the two-sided
    // tail.
    return std::sqrt(degrees * (1 - x) / x);
}

}  // namespace quorvel::stochastic
