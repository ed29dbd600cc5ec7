// The search for the parameters of least objective: derivative-free local
// methods of NLopt (BOBYQA, Sbplx), optionally after a global one (CRS2,
// ISRES), from many starts drawn by a Latin hypercube within the bounds,
// the starts shared among threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::fit {

enum class LocalMethod { Bobyqa, Sbplx };
enum class GlobalMethod { None, Crs2, Isres };
const char* methodName(LocalMethod method);
const char* methodName(GlobalMethod method);

// The objective on the parameter scale: thread-safe, +inf where the
// point cannot be evaluated; `stopped` tells that a Ctrl-C cut it short.
using Objective = std::function<double(const std::vector<double>& x, bool& stopped)>;

struct Box {
    std::vector<double> lower, upper;
};

struct LocalResult {
    std::vector<double> x;   // the best point it saw
    double value = 0;        // its objective (+inf when no point could be evaluated)
    std::uint64_t evaluations = 0;
    std::string status;      // why it ended, in words
    bool interrupted = false;
    std::chrono::steady_clock::time_point bestTime;  // when it saw its best value
};

// One polish from `start`; `budget` evaluations at most (0: 200 x (n + 1)).
// With no free parameter, the one evaluation at `start`.
LocalResult polish(const Objective& objective, const Box& box, const std::vector<double>& start, LocalMethod method,
                   GlobalMethod global, std::uint64_t budget, const std::atomic<int>* stop);

// `count` points, one per stratum of every coordinate, strata shuffled
// independently, each point uniform within its cell; from `seed`.
std::vector<std::vector<double>> latinHypercube(const Box& box, std::size_t count, std::uint64_t seed);

struct StartResult {
    std::size_t index = 0;
    std::vector<double> start;
    LocalResult result;
    double seconds = 0;      // from the fit's start to this start's end
    double bestAt = 0;       // from the fit's start to when it saw its best value
};

struct MultiStartOptions {
    std::size_t starts = 20;
    std::uint64_t seed = 1;
    LocalMethod local = LocalMethod::Sbplx;
    GlobalMethod global = GlobalMethod::None;
    unsigned threads = 1;
    std::uint64_t budget = 0;
    // The starts made, of the `starts` drawn: a shard's block, or all. Every
    // start is drawn whatever the block, so start i is the same in each.
    std::size_t begin = 0, end = static_cast<std::size_t>(-1);
};

// The block's starts in index order. Those not begun when a Ctrl-C came are absent.
std::vector<StartResult> runStarts(const Objective& objective, const Box& box, const MultiStartOptions& options,
                                   const std::atomic<int>* stop);

// Runs `task(i)` for i in [0, count) on `threads` threads, each index once.
void parallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task);

}  // namespace quorvel::fit
