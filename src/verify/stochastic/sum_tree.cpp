#include "verify/stochastic/sum_tree.h"

namespace quorvel::stochastic {

SumTree::SumTree(std::size_t size) : size_(size), leaves_(1) {
    while (leaves_ < size) leaves_ *= 2;
    nodes_.assign(2 * leaves_, 0.0);
}

void SumTree::set(std::size_t index, double weight) {
    std::size_t node = leaves_ + index;
    // Rates that stay as they were (a disabled reaction stays at 0) cost
    // nothing.
    if (nodes_[node] == weight) return;
    nodes_[node] = weight;
    for (node /= 2; node >= 1; node /= 2) nodes_[node] = nodes_[2 * node] + nodes_[2 * node + 1];
}

std::size_t SumTree::pick(double target) const {
    std::size_t node = 1;
    while (node < leaves_) {
        const double left = nodes_[2 * node];
        // Go right only where there is weight: a target that rounding
        // pushed past the end then still lands on a positive leaf.
        if (target < left || nodes_[2 * node + 1] <= 0.0) {
            node = 2 * node;
        } else {
            target -= left;
            node = 2 * node + 1;
        }
    }
    return node - leaves_;
}

}  // namespace quorvel::stochastic
