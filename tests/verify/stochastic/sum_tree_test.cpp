#include "verify/stochastic/sum_tree.h"

#include <gtest/gtest.h>

#include <vector>

#include "verify/stochastic/random_stream.h"

namespace quorvel::stochastic {
namespace {

struct PickCase {
    std::vector<double> weights;
    double target;
    std::size_t expected;
};

TEST(SumTree, PicksTheIndexWhoseSpanHoldsTheTarget) {
    const std::vector<PickCase> cases = {
        {{1, 2, 3}, 0.0, 0},
        {{1, 2, 3}, 0.999, 0},
        {{1, 2, 3}, 1.0, 1},
        {{1, 2, 3}, 2.999, 1},
        {{1, 2, 3}, 3.0, 2},
        {{1, 2, 3}, 5.999, 2},
        {{0, 0, 4, 0, 0}, 0.0, 2},
        {{0, 0, 4, 0, 0}, 3.9, 2},
        {{5}, 2.0, 0},
        // At or past the total (rounding), the last positive weight.
        {{1, 2, 3, 0, 0}, 6.0, 2},
        {{1, 0, 0, 0, 0, 0, 0}, 1.5, 0},
    };
    for (const auto& c : cases) {
        SumTree tree(c.weights.size());
        for (std::size_t i = 0; i < c.weights.size(); ++i) tree.set(i, c.weights[i]);
        EXPECT_EQ(tree.pick(c.target), c.expected) << "target " << c.target << " of " << c.weights.size();
    }
}

TEST(SumTree, AgreesWithALinearScanThroughManyUpdates) {
    const std::size_t n = 37;
    SumTree tree(n);
    std::vector<double> weights(n, 0.0);
    RandomStream random(3, 0, 0);
    for (int step = 0; step < 20000; ++step) {
        const std::size_t i = random.below(n);
        // Some weights drop to 0, as rates of disabled reactions do.
        weights[i] = random.below(4) == 0 ? 0.0 : random.uniform() * 10;
        tree.set(i, weights[i]);
        double total = 0;
        for (double w : weights) total += w;
        ASSERT_NEAR(tree.total(), total, 1e-9);
        if (total == 0) continue;
        const double target = random.uniform() * tree.total();
        double before = 0;
        std::size_t expected = 0;
        while (expected < n && !(target < before + weights[expected] && weights[expected] > 0)) {
            before += weights[expected];
            ++expected;
        }
        const std::size_t picked = tree.pick(target);
        ASSERT_GT(weights[picked], 0.0);
        // A target on a boundary may go either way by rounding.
        if (expected < n) {
            ASSERT_EQ(picked, expected) << "step " << step;
        }
    }
}

// The plain binary tree of partial sums over a power of two of leaves,
// which the stored 8-fold levels must reproduce bit for bit: the runs'
// times and picks, and so the printed results, depend on its rounding.
struct BinaryTree {
    std::size_t leaves = 1;
    std::vector<double> nodes;
    explicit BinaryTree(const std::vector<double>& weights) {
        while (leaves < weights.size()) leaves *= 2;
        nodes.assign(2 * leaves, 0.0);
        for (std::size_t i = 0; i < weights.size(); ++i) nodes[leaves + i] = weights[i];
        for (std::size_t n = leaves - 1; n >= 1; --n) nodes[n] = nodes[2 * n] + nodes[2 * n + 1];
    }
    std::size_t pick(double target) const {
        std::size_t node = 1;
        while (node < leaves) {
            const double left = nodes[2 * node];
            if (target < left || nodes[2 * node + 1] <= 0.0) {
                node = 2 * node;
            } else {
                target -= left;
                node = 2 * node + 1;
            }
        }
        return node - leaves;
    }
};

TEST(SumTree, GivesTheBinaryTreesSumsAndPicksExactly) {
    RandomStream random(7, 0, 0);
    for (std::size_t n : {1, 2, 5, 8, 9, 37, 64, 65, 513, 5000}) {
        std::vector<double> weights(n);
        SumTree tree(n), placed(n);
        for (std::size_t i = 0; i < n; ++i) {
            weights[i] = random.below(3) == 0 ? 0.0 : random.uniform() * 0.37;
            tree.set(i, weights[i]);
            placed.place(i, weights[i]);
        }
        placed.sumAll();
        const BinaryTree binary(weights);
        ASSERT_EQ(tree.total(), binary.nodes[1]) << n;
        ASSERT_EQ(placed.total(), binary.nodes[1]) << n;
        for (int k = 0; k < 200; ++k) {
            // Targets across the whole range, and at and past the total.
            const double target = k == 0 ? binary.nodes[1] : random.uniform() * binary.nodes[1] * 1.0000001;
            ASSERT_EQ(tree.pick(target), binary.pick(target)) << n << " " << target;
            ASSERT_EQ(placed.pick(target), binary.pick(target)) << n << " " << target;
        }
    }
}

}  // namespace
}  // namespace quorvel::stochastic
