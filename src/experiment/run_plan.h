// How every condition of an experiment is run: the same horizon, runs,
// seed and grid for all, so that run i of every condition draws the same
// random stream (common random numbers) and the tables line up.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/shard.h"

namespace quorvel::experiment {

struct RunPlan {
    double until = 200;          // model time units
    std::uint64_t runs = 1000;
    std::uint64_t seed = 1;
    unsigned threads = 1;
    std::vector<double> grid;    // model times, increasing, from 0 to `until`
    std::atomic<int>* stop = nullptr;  // a stochastic::StopState, for Ctrl-C
    int progressFd = -1;         // where the runs' progress goes, or -1
    // A shard's runs [begin, end) of the `runs` (base/shard.h); none: all.
    std::optional<ItemBlock> block;
};

// `points` times from 0 to `until`, both ends included (points >= 2).
std::vector<double> timeGrid(double until, std::size_t points);

}  // namespace quorvel::experiment
