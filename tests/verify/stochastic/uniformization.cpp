#include "uniformization.h"

#include <cmath>

namespace quorvel::test {

// p(t) = sum_k Poisson(k; q t) p0 P^k with P = I + Q / q and q at least the
// largest exit rate. The Poisson weights are built from the mode outwards
// in log space so that large q t neither under- nor overflows.
std::vector<double> transientDistribution(std::size_t states, const std::vector<Jump>& jumps, std::size_t start,
                                          double time, double tolerance) {
    std::vector<double> exit(states, 0.0);
    for (const Jump& j : jumps)
        if (j.from != j.to) exit[j.from] += j.rate;
    double q = 0;
    for (double e : exit) q = std::fmax(q, e);
    std::vector<double> p(states, 0.0);
    p[start] = 1.0;
    if (q == 0 || time == 0) return p;
    q *= 1.02;
    const double lambda = q * time;

    auto logPoisson = [&](double k) { return -lambda + k * std::log(lambda) - std::lgamma(k + 1); };
    std::vector<double> result(states, 0.0);
    double covered = 0;
    std::vector<double> next(states);
    for (std::size_t k = 0; covered < 1.0 - tolerance || static_cast<double>(k) < lambda; ++k) {
        const double weight = std::exp(logPoisson(static_cast<double>(k)));
        for (std::size_t s = 0; s < states; ++s) result[s] += weight * p[s];
        covered += weight;
        if (k > 10 * lambda + 1000) break;
        for (std::size_t s = 0; s < states; ++s) next[s] = p[s] * (1.0 - exit[s] / q);
        for (const Jump& j : jumps)
            if (j.from != j.to) next[j.to] += p[j.from] * j.rate / q;
        p.swap(next);
    }
    return result;
}

}  // namespace quorvel::test
