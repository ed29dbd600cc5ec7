#include "verify/transient/uniformization.h"

#include <algorithm>
#include <cfloat>

#include "verify/transient/poisson_weights.h"

namespace quorvel::transient {

double uniformize(RateMatrix& m) {
    double lambda = 0;
    for (double e : m.exit) lambda = std::max(lambda, e);
    if (!(lambda > 0)) {
        std::fill(m.exit.begin(), m.exit.end(), 1.0);
        return 0;
    }
    const double inverse = 1 / lambda;
    for (double& e : m.exit) e = std::max(0.0, 1 - e * inverse);
    for (double& r : m.rate) r *= inverse;
    return lambda;
}

void multiply(const RateMatrix& m, const std::vector<double>& x, std::vector<double>& y) {
    const std::uint64_t* start = m.rowStart.data();
    const std::uint32_t* column = m.column.data();
    const double* scaled = m.rate.data();
    const double* diagonal = m.exit.data();
    const double* in = x.data();
    double* out = y.data();
    const std::size_t n = m.states();
    for (std::size_t i = 0; i < n; ++i) {
        double sum = diagonal[i] * in[i];
        for (std::uint64_t e = start[i], end = start[i + 1]; e < end; ++e) sum += scaled[e] * in[column[e]];
        out[i] = sum;
    }
}

double advance(const RateMatrix& m, double lambda, std::vector<double>& distribution, double time, double precision,
               std::size_t& iterations) {
    const std::size_t n = m.states();
    const PoissonWeights w = poissonWeights(lambda * time, precision);
    std::vector<double> x = distribution, y(n), sum(n, 0.0);
    const std::uint64_t* start = m.rowStart.data();
    for (std::size_t k = 0;; ++k) {
        if (k >= w.left) {
            const double weight = w.weights[k - w.left];
            for (std::size_t i = 0; i < n; ++i) sum[i] += weight * x[i];
        }
        if (k == w.right()) break;
        // Forwards, y = x P: each row scatters its state's mass.
        for (std::size_t i = 0; i < n; ++i) y[i] = m.exit[i] * x[i];
        for (std::size_t i = 0; i < n; ++i) {
            const double mass = x[i];
            if (mass == 0) continue;
            for (std::uint64_t e = start[i], end = start[i + 1]; e < end; ++e) y[m.column[e]] += m.rate[e] * mass;
        }
        x.swap(y);
        ++iterations;
    }
    distribution.swap(sum);
    return w.tail + static_cast<double>(w.right() + 1) * 4 * DBL_EPSILON;
}

TransientProbability goalProbability(RateMatrix& m, double time, double precision) {
    TransientProbability result;
    const std::size_t n = m.states();
    // Backwards: x_k(i) is the probability of being in a goal state after
    // k jumps of the uniformized chain from state i; only state 0's is
    // summed, but every state's is needed for the next.
    std::vector<double> x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = m.goal[i];
    const double lambda = uniformize(m);
    const PoissonWeights w = poissonWeights(lambda * time, precision);
    double sum = 0;
    for (std::size_t k = 0;; ++k) {
        if (k >= w.left) sum += w.weights[k - w.left] * x[0];
        if (k == w.right()) break;
        multiply(m, x, y);
        x.swap(y);
        ++result.iterations;
    }
    result.probability = std::min(1.0, std::max(0.0, sum));
    // Every iterate is an average of the last (P's rows are
    // probabilities), so each step's rounding stays a few units in the
    // last place of values at most 1.
    result.error = w.tail + static_cast<double>(result.iterations + w.weights.size()) * 4 * DBL_EPSILON;
    return result;
}

}  // namespace quorvel::transient
