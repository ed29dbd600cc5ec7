// Weights of the racing processes in a complete binary tree of partial
// sums: setting one weight and picking an index in proportion to the
// weights both take O(log n).
#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::stochastic {

class SumTree {
public:
    explicit SumTree(std::size_t size = 0);

    std::size_t size() const { return size_; }
    double weight(std::size_t index) const { return nodes_[leaves_ + index]; }
    double total() const { return nodes_[1]; }

    // Every weight must be finite and >= 0. Each inner node is recomputed
    // from its two children, never adjusted by a difference, so rounding
    // does not pile up over millions of updates.
    void set(std::size_t index, double weight);

    // The index i with (sum of weights before i) <= target < (that sum +
    // weight i), for 0 <= target < total(). It never returns an index of
    // weight 0, also when rounding puts target at or past the total.
    std::size_t pick(double target) const;

private:
    std::size_t size_;
    std::size_t leaves_;  // a power of two >= size_; leaf i is nodes_[leaves_ + i]
    std::vector<double> nodes_;
};

}  // namespace quorvel::stochastic
