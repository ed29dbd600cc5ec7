// The Poisson weights uniformization sums its iterates with, truncated on
// both sides as Fox and Glynn do: from the mode outwards, until what is
// left on each side is provably below its share of the wanted error.
#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::transient {

struct PoissonWeights {
    std::size_t left = 0;         // the first weight kept
    std::vector<double> weights;  // of left, left + 1, ...; they sum to 1
    // A bound on the probability of the Poisson distribution outside the
    // weights kept: summing the iterates with these weights instead of the
    // whole series is off by at most this much.
    double tail = 0;

    std::size_t right() const { return left + weights.size() - 1; }
};

// For the mean `lambda` >= 0 (finite), with the tail below `epsilon`
// (0 < epsilon < 1).
PoissonWeights poissonWeights(double lambda, double epsilon);

}  // namespace quorvel::transient
