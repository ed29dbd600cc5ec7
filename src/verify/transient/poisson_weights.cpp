#include "verify/transient/poisson_weights.h"

#include <cmath>
#include <deque>

namespace quorvel::transient {

PoissonWeights poissonWeights(double lambda, double epsilon) {
    PoissonWeights result;
    if (!(lambda > 0)) {
        result.weights = {1.0};
        return result;
    }
    // Relative to the mode's weight, which is the largest: nothing here
    // underflows before the tails are negligible, and nothing overflows.
    const auto mode = static_cast<std::size_t>(std::floor(lambda));
    std::deque<double> w{1.0};
    double sum = 1.0;
    // Each side gets a quarter of epsilon against the sum so far, which is
    // below the whole series: the two tails together are below epsilon / 2.
    const double share = epsilon / 4;
    // Right of k the terms fall by lambda / (j + 1) <= lambda / (k + 2), so
    // the rest is below w(k + 1) / (1 - lambda / (k + 2)).
    double rightRest = 0;
    for (std::size_t k = mode;; ++k) {
        const double nextWeight = w.back() * lambda / static_cast<double>(k + 1);
        const double ratio = lambda / static_cast<double>(k + 2);
        if (ratio < 1) {
            rightRest = nextWeight / (1 - ratio);
            if (rightRest <= share * sum) break;
        }
        w.push_back(nextWeight);
        sum += nextWeight;
    }
    // Left of k the terms fall by j / lambda <= (k - 1) / lambda.
    double leftRest = 0;
    std::size_t left = mode;
    while (left > 0) {
        const double previous = w.front() * static_cast<double>(left) / lambda;
        const double ratio = static_cast<double>(left - 1) / lambda;
        leftRest = previous / (1 - ratio);
        if (leftRest <= share * sum) break;
        w.push_front(previous);
        sum += previous;
        --left;
        leftRest = 0;
    }
    result.left = left;
    result.weights.assign(w.begin(), w.end());
    for (double& x : result.weights) x /= sum;
    result.tail = (leftRest + rightRest) / sum;
    return result;
}

}  // namespace quorvel::transient
