/*
 * Computes Pearson's chi-square statistic for observed counts against expected probabilities, then
 * turns it into a p-value with the regularized upper incomplete gamma function. Adjacent cells are
 * pooled in order until each expected count reaches 5. chiSquareTail is Q(k/2, x/2), which
 * gammaUpper evaluates.
 */
#include "chi_square.h"

#include <cmath>

namespace quorvel::test {
namespace {

// The regularized upper incomplete gamma Q(a, x): a series below a + 1, a
// continued fraction above.
double gammaUpper(double a, double x) {
    // A non-positive x has tail 1, which also keeps log(0) out of the next line.
    if (x <= 0) return 1.0;
    // This is the logarithm of e^-x x^a / Gamma(a), the factor both branches share. Keeping it in
    // logs stops large a or x from overflowing.
    const double logFront = -x + a * std::log(x) - std::lgamma(a);
    if (x < a + 1) {
        // The series sums x^n / (a(a+1)...(a+n)) to give the lower function P(a, x), and the
        // function returns Q = 1 - P.
        double term = 1.0 / a;
        double sum = term;
        for (int n = 1; n < 100000; ++n) {
            term *= x / (a + n);
            sum += term;
            if (std::fabs(term) < std::fabs(sum) * 1e-16) break;
        }
        return 1.0 - sum * std::exp(logFront);
    }
    // The continued fraction is evaluated by Lentz's method, and tiny stands in for a zero c or d
    // so that no division by zero occurs.
    constexpr double tiny = 1e-300;
    double b = x + 1 - a;
    double c = 1 / tiny;
    double d = 1 / b;
    double h = d;
    for (int i = 1; i < 100000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < tiny) d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < 1e-16) break;
    }
    return std::exp(logFront) * h;
}

}  // namespace

double chiSquareTail(double x, double degrees) { return gammaUpper(degrees / 2, x / 2); }

ChiSquare chiSquareTest(const std::vector<std::uint64_t>& observed, const std::vector<double>& expected) {
    double total = 0;
    for (auto o : observed) total += static_cast<double>(o);
    std::vector<double> cellObserved;
    std::vector<double> cellExpected;
    double o = 0;
    double e = 0;
    for (std::size_t i = 0; i < observed.size(); ++i) {
        o += static_cast<double>(observed[i]);
        // Expected counts are the probabilities times the total. For example, probabilities {0.01,
        // 0.02, 0.97} with 100 observations accumulate 1, then 3, then 100, giving one cell.
        e += expected[i] * total;
        if (e >= 5) {
            cellObserved.push_back(o);
            cellExpected.push_back(e);
            o = e = 0;
        }
    }
    // A small remainder joins the last cell.
    if (cellExpected.empty()) {
        cellObserved.push_back(o);
        cellExpected.push_back(e);
    } else {
        cellObserved.back() += o;
        cellExpected.back() += e;
    }
    double statistic = 0;
    for (std::size_t c = 0; c < cellExpected.size(); ++c) {
        const double d = cellObserved[c] - cellExpected[c];
        // A cell expected to be empty adds infinity if anything was observed in it, and nothing
        // otherwise.
        statistic += cellExpected[c] > 0 ? d * d / cellExpected[c] : (d != 0 ? HUGE_VAL : 0);
    }
    // A single cell would give zero degrees of freedom, so 1 is used instead.
    const double degrees = cellExpected.size() > 1 ? static_cast<double>(cellExpected.size() - 1) : 1;
    return {statistic, degrees, chiSquareTail(statistic, degrees)};
}

}  // namespace quorvel::test
