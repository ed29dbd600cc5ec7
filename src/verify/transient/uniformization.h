// Transient probabilities of a rate matrix by uniformization: the chain
// seen through a Poisson process of the largest exit rate, whose jumps
// make the matrix P = I + Q / rate, so that e^{QT} = sum_k Poisson(k) P^k,
// truncated by poissonWeights. Every iteration is one sparse
// matrix-vector product over the compressed rows.
#pragma once

#include <cstddef>
#include <vector>

#include "verify/transient/rate_matrix.h"

namespace quorvel::transient {

struct TransientProbability {
    double probability = 0;  // of being in a goal state at the time
    double error = 0;        // a bound on |probability - the true one|
    std::size_t iterations = 0;
};

// The probability, from the initial state (0), of being in a goal state
// at `time`. The goal states must be absorbing (as buildRateMatrix makes
// them), so that it is the probability of having reached one by then.
// The error is the truncation's, below `precision`, plus the rounding of
// the iterations, which stays far below it unless the iterations run
// into the millions. The matrix is uniformized in place.
TransientProbability goalProbability(RateMatrix& matrix, double time, double precision);

// Turns the matrix into the uniformized one, in place, so that no second
// copy of the jumps is held: each rate becomes rate / lambda and each
// exit rate P's diagonal, 1 - exit / lambda. Returns lambda, the largest
// exit rate. Exposed, with multiply, for the benchmark.
double uniformize(RateMatrix& matrix);
// y = P x, over the uniformized matrix's rows.
void multiply(const RateMatrix& uniformized, const std::vector<double>& x, std::vector<double>& y);

// The distribution over the states at `time` after `start` (a
// distribution at time 0), over a matrix uniformize() made with its
// lambda: start e^{Q time}, off by at most the returned bound in total.
// Adds the iterations made to `iterations`.
double advance(const RateMatrix& uniformized, double lambda, std::vector<double>& distribution, double time,
               double precision, std::size_t& iterations);

}  // namespace quorvel::transient
