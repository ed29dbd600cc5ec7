/*
 * Runs one condition's simulations over a block of run indices, spread over threads, and folds
 * each finished run into level statistics, a firing total and an optional sink. runCondition
 * builds the race tables once and shares them with every run. Each run gets its own simulator,
 * grid observer and random stream keyed by its global index, so no run depends on another.
 * runBatch hands each finished run to the second callback, which updates the statistics, firings,
 * sink and progress. A run cut short by the stop flag yields no result and adds nothing.
 */
#include "experiment/condition_runs.h"

#include <optional>

#include "experiment/grid_observer.h"
#include "verify/stochastic/progress.h"
#include "verify/stochastic/race_tables.h"
#include "verify/stochastic/random_stream.h"
#include "verify/stochastic/run_batch.h"
#include "verify/stochastic/simulator.h"

namespace quorvel::experiment {

// Spreads the points evenly from 0 to until, both ends included. The last point is set to until
// itself rather than computed, so rounding cannot leave it short: 5 points up to 200 give 0, 50,
// 100, 150, 200. With one point the i + 1 == points branch is taken before the division by points
// - 1 = 0, giving just until; zero points give an empty grid.
std::vector<double> timeGrid(double until, std::size_t points) {
    std::vector<double> grid(points);
    for (std::size_t i = 0; i < points; ++i)
        grid[i] = i + 1 == points ? until : until * static_cast<double>(i) / static_cast<double>(points - 1);
    return grid;
}

ConditionRuns runCondition(const verify::Model& model, const std::vector<std::uint32_t>& slots,
                           const std::vector<std::int32_t>& levels, const RunPlan& plan, const std::string& name,
                           const RunSink& sink) {
    const stochastic::RaceTables tables(model);
    ConditionRuns result{LevelStatistics(levels, plan.grid.size())};
    struct Run {
        std::vector<std::int32_t> values;
        std::vector<std::int32_t> maxima;
        std::uint64_t firings;
    };
    // Without a shard block from the plan, the block is the one spanning all plan.runs runs from
    // 0. Run numbers are block.begin + k, so a shard's runs draw the same streams they would draw
    // in a whole job.
    const ItemBlock block = plan.block ? *plan.block : ItemBlock{0, plan.runs};
    stochastic::Progress progress(plan.progressFd, name.c_str(), block.size());
    result.runsDone = stochastic::runBatch<Run>(
        block.size(), plan.threads, plan.stop,
        [&](std::uint64_t k) -> std::optional<Run> {
            // k counts within the block; i is the run's number in the whole condition, and only i
            // keys the random stream.
            const std::uint64_t i = block.begin + k;
            stochastic::Simulator simulator(model, tables);
            GridObserver observer(slots, plan.grid);
            // Batch 0 in every condition: run i of each draws the same stream.
            stochastic::RandomStream random(plan.seed, 0, i);
            const stochastic::RunEnd end = simulator.run(random, plan.until, observer, plan.stop);
            // An interrupted run's partial trajectory is dropped, so it never reaches the
            // statistics, the firing total or the sink.
            if (end.interrupted) return std::nullopt;
            // finish is called before values() and maxima() are moved out of the observer.
            observer.finish();
            return Run{std::move(observer.values()), std::move(observer.maxima()), end.firings};
        },
        [&](std::uint64_t k, Run& run) {
            result.statistics.add(run.values.data(), run.maxima.data());
            result.firings += run.firings;
            if (sink) sink(block.begin + k, run.values);
            // Progress is reported as k + 1 runs of the block done.
            progress.update(k + 1);
            return true;
        });
    progress.finish();
    // A count below the block's size means the stop flag cut the batch short.
    result.interrupted = result.runsDone < block.size();
    return result;
}

}  // namespace quorvel::experiment
