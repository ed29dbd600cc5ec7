// How the statistical queries are run: the command line's choices.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "base/stop_signals.h"

namespace quorvel::stochastic {

class ShardRecorder;
class ShardReplay;

// Ctrl-C's flag (base/stop_signals.h), shared with the signal handler.
using quorvel::StopState;
using quorvel::Idle;
using quorvel::Running;
using quorvel::Stopping;

// The seed printed with results when none is given.
constexpr std::uint64_t defaultSeed = 1;

struct RunOptions {
    bool enabled = true;         // false (--exact-only): no runs at all
    // --simulator ode: simulate queries answered by the mean-field ODE
    // (verify/ode/) instead of runs, Pr queries not checked.
    bool meanField = false;
    std::uint64_t seed = defaultSeed;
    std::uint64_t runs = 0;      // --runs: for Pr and the E<> fallback; 0: chosen from epsilon and alpha
    double epsilon = 0.05;       // wanted half-width of a probability's interval
    double alpha = 0.05;         // 1 - confidence; a hypothesis test's chance of rejecting a true one
    double beta = 0.05;          // a hypothesis test's chance of accepting a false one
    double delta = 0.01;         // a hypothesis test's indifference region: P - delta to P + delta
    unsigned threads = 1;
    bool summary = false;        // simulate prints the mean and quantiles on a grid, not every run
    std::size_t grid = 21;       // the summary's times, both ends included
    std::string csvPath;         // empty: no CSV
    std::string plotPath;        // empty: no plot
    std::string modelName;       // for the plot's title
    std::string gnuplot = "gnuplot";
    bool reachByRuns = true;     // try an E<> whose exact search ran out by runs
    std::uint64_t reachRuns = 100;          // when --runs is not given
    std::uint64_t reachFirings = 1000000;   // per run of the E<> fallback
    std::atomic<int>* stop = nullptr;  // a StopState
    int progressFd = 2;
    bool statistics = false;     // print firings and time per query
    // The firings all runs of one simulate or Pr query may make together;
    // a run that would go beyond it ends the runs as Ctrl-C does. Only the
    // fuzz harness sets it, so that one input cannot run for hours; the
    // command line leaves it unlimited.
    std::uint64_t firingBudget = std::numeric_limits<std::uint64_t>::max();
    // A shard of a job split over processes (run_shards.h) makes only its
    // block of each query's runs and records them, printing nothing; the
    // merge makes no runs and takes every shard's instead.
    ShardRecorder* recorder = nullptr;
    ShardReplay* replay = nullptr;
};

}  // namespace quorvel::stochastic
