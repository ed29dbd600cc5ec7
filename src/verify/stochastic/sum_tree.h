// Weights of the racing processes in a tree of partial sums: setting one
// weight and picking an index in proportion to the weights both take
// O(log n).
//
// The tree is a complete binary tree of which only every third level is
// stored: each stored node holds the sum of its 8 children, which sit in
// one cache line, and the two binary levels between are recomputed from
// them on the way. So a pick or an update touches one line per 8-fold
// level (6 for 100,000 weights) instead of one per binary level, and gives
// bit for bit the sums and picks of the plain binary tree.
#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::stochastic {

class SumTree {
public:
    explicit SumTree(std::size_t size = 0);

    std::size_t size() const { return size_; }
    double weight(std::size_t index) const { return nodes_[index]; }
    double total() const { return nodes_[levelStart_.back()]; }

    // Every weight must be finite and >= 0. Each inner node is recomputed
    // from its children, never adjusted by a difference, so rounding does
    // not pile up over millions of updates.
    void set(std::size_t index, double weight) {
        if (nodes_[index] == weight) return;  // a disabled reaction staying at 0 costs nothing
        nodes_[index] = weight;
        propagate(index);
    }

    // Setting every weight at once: place() each, then sumAll(), in O(n).
    void place(std::size_t index, double weight) { nodes_[index] = weight; }
    void sumAll();

    // Asks for the weight's cache line, and its group's above, before
    // set() needs them.
    void prefetch(std::size_t index) const {
        __builtin_prefetch(nodes_ + index);
        if (levelStart_.size() > 2) __builtin_prefetch(nodes_ + levelStart_[1] + index / 8);
    }

    // The index i with (sum of weights before i) <= target < (that sum +
    // weight i), for 0 <= target < total(). It never returns an index of
    // weight 0, also when rounding puts target at or past the total.
    std::size_t pick(double target) const;

private:
    void propagate(std::size_t index);

    std::size_t size_;
    // Level 0 (the weights) first, then each level of 8-fold sums, up to
    // the root alone; every level but the root padded with zeros to a
    // multiple of 8. nodes_ points into storage_ at a cache line.
    std::vector<std::size_t> levelStart_;
    std::vector<double> storage_;
    double* nodes_ = nullptr;
};

}  // namespace quorvel::stochastic
