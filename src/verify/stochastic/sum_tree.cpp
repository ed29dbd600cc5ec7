#include "verify/stochastic/sum_tree.h"

#include <cstdint>

namespace quorvel::stochastic {
namespace {

// The sum the binary tree's node over these 8 leaves holds.
inline double groupSum(const double* c) { return ((c[0] + c[1]) + (c[2] + c[3])) + ((c[4] + c[5]) + (c[6] + c[7])); }

// One binary step of the descent: go right only where there is weight, so
// that a target rounding pushed past the end still lands on a positive leaf.
inline bool goRight(double& target, double left, double right) {
    if (target < left || right <= 0.0) return false;
    target -= left;
    return true;
}

}  // namespace

SumTree::SumTree(std::size_t size) : size_(size) {
    std::size_t total = 0;
    std::size_t width = size;
    for (;;) {
        levelStart_.push_back(total);
        if (width <= 1 && levelStart_.size() > 1) {
            total += 1;
            break;
        }
        const std::size_t padded = (width + 7) / 8 * 8;
        total += padded;
        width = padded / 8;
    }
    storage_.assign(total + 8, 0.0);
    // The groups of 8 start at multiples of 8 within each level, and the
    // levels' starts are multiples of 8: aligning the first aligns them all.
    double* base = storage_.data();
    const auto misalignment = reinterpret_cast<std::uintptr_t>(base) % 64;
    nodes_ = base + (misalignment ? (64 - misalignment) / sizeof(double) : 0);
}

void SumTree::propagate(std::size_t index) {
    const std::size_t levels = levelStart_.size();
    for (std::size_t level = 1; level < levels; ++level) {
        index /= 8;
        nodes_[levelStart_[level] + index] = groupSum(nodes_ + levelStart_[level - 1] + index * 8);
    }
}

void SumTree::sumAll() {
    for (std::size_t level = 1; level < levelStart_.size(); ++level) {
        // One node per group of 8 below; the padding above stays 0.
        const std::size_t width = (levelStart_[level] - levelStart_[level - 1]) / 8;
        for (std::size_t i = 0; i < width; ++i)
            nodes_[levelStart_[level] + i] = groupSum(nodes_ + levelStart_[level - 1] + i * 8);
    }
}

std::size_t SumTree::pick(double target) const {
    std::size_t index = 0;
    for (std::size_t level = levelStart_.size() - 1; level-- > 0;) {
        const double* c = nodes_ + levelStart_[level] + index * 8;
        std::size_t at = 0;
        if (goRight(target, (c[0] + c[1]) + (c[2] + c[3]), (c[4] + c[5]) + (c[6] + c[7]))) at = 4;
        if (goRight(target, c[at] + c[at + 1], c[at + 2] + c[at + 3])) at += 2;
        if (goRight(target, c[at], c[at + 1])) at += 1;
        index = index * 8 + at;
    }
    return index;
}

}  // namespace quorvel::stochastic
