// A condition's runs on converted networks: the histograms at the grid
// times have the chain's exact distribution (uniformization over the
// reachable states), the readouts follow from them, and nothing depends
// on the number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "chi_square.h"
#include "experiment/condition_runs.h"
#include "experiment/readouts.h"
#include "network_models.h"
#include "state_graph.h"
#include "uniformization.h"
#include "verify/stochastic/clopper_pearson.h"

namespace quorvel::experiment {
namespace {

using test::Reaction;
using test::Species;

// Assumes the name exists: find's result is used as an index unchecked.
std::uint32_t slotOf(const verify::Model& model, const char* name) {
    return model.variables[static_cast<std::size_t>(model.find(name))].slot;
}

// A reversible activation with a phosphatase: X goes up by S, down by P.
std::unique_ptr<verify::test::LoadedModel> cycle() {
    return test::networkModel({{"S", 3, 4}, {"X", 0, 6}, {"P", 2, 4}},
                              {{"1", "S", "", "X", 0.5, 1}, {"1", "P", "", "X", 0.4, -1}});
}

// Samples 4000 runs and compares X's histogram at each grid time with the exact transient
// distribution from state 0 over the reachable state graph.
TEST(ConditionRuns, HistogramsHaveTheExactDistributionAtEveryGridTime) {
    const auto loaded = cycle();
    const verify::Model& model = loaded->model;
    const test::StateGraph graph = test::buildStateGraph(model);
    const std::uint32_t x = slotOf(model, "X");
    RunPlan plan;
    plan.until = 30;
    plan.runs = 4000;
    plan.seed = 5;
    plan.grid = timeGrid(plan.until, 4);
    const ConditionRuns runs = runCondition(model, {x}, {6}, plan, "cycle");
    ASSERT_EQ(runs.runsDone, plan.runs);
    // Starts at 1, so the grid's first point is not tested.
    for (std::size_t p = 1; p < plan.grid.size(); ++p) {
        SCOPED_TRACE(plan.grid[p]);
        const std::vector<double> exact =
            test::transientDistribution(graph.states.size(), graph.jumps, 0, plan.grid[p]);
        std::vector<double> expected(7, 0.0);
        // Each level's expected probability is the sum over every state in which X has that level.
        for (std::size_t s = 0; s < graph.states.size(); ++s) expected[static_cast<std::size_t>(graph.states[s][x])] += exact[s];
        std::vector<std::uint64_t> observed;
        double mean = 0;
        for (std::int32_t level = 0; level <= 6; ++level) {
            observed.push_back(runs.statistics.cell(0, p).count(level));
            mean += level * expected[static_cast<std::size_t>(level)];
        }
        const test::ChiSquare fit = test::chiSquareTest(observed, expected);
        // A p-value floor of 0.001 lets a correct sampler fail only rarely.
        EXPECT_GT(fit.pValue, 0.001) << "chi-square " << fit.statistic << " on " << fit.degrees << " degrees";
        const PointSummary s = runs.statistics.at(0, p);
        // 5 * sd / sqrt(4000) is five standard errors of the mean of 4000 runs.
        EXPECT_NEAR(s.mean, mean, 5 * s.sd / std::sqrt(4000.0));
    }
}

// Runs the same plan once with the default threads and once with four. The callback sees each
// run's values, so equal vectors mean the same runs are reported in the same order.
TEST(ConditionRuns, ResultsDoNotDependOnTheThreads) {
    const auto loaded = cycle();
    const verify::Model& model = loaded->model;
    const std::vector<std::uint32_t> slots{slotOf(model, "X"), slotOf(model, "S")};
    RunPlan plan;
    plan.until = 20;
    plan.runs = 300;
    plan.grid = timeGrid(plan.until, 11);
    std::vector<std::vector<std::int32_t>> oneThread, fourThreads;
    const ConditionRuns a = runCondition(model, slots, {6, 4}, plan, "a",
                                         [&](std::uint64_t, const std::vector<std::int32_t>& v) { oneThread.push_back(v); });
    // Only the thread count changes between the two calls; the seed and everything else stay the
    // same.
    plan.threads = 4;
    const ConditionRuns b = runCondition(model, slots, {6, 4}, plan, "b",
                                         [&](std::uint64_t, const std::vector<std::int32_t>& v) { fourThreads.push_back(v); });
    EXPECT_EQ(oneThread, fourThreads);
    EXPECT_EQ(a.firings, b.firings);
    for (std::size_t p = 0; p < plan.grid.size(); ++p) EXPECT_EQ(a.statistics.at(0, p).mean, b.statistics.at(0, p).mean);
}

// Works out one readout by hand. Per grid time, the four runs average 0, (2+4+0+2)/4 = 2,
// (6+6+2+2)/4 = 4 and (4+4+0+4)/4 = 3. The maxima average (6+7+2+4)/4 = 4.75.
TEST(Readouts, FollowFromTheMeanOnTheGridAndTheRunsMaxima) {
    // One observable on the grid 0, 1, 2, 3; four runs.
    LevelStatistics s({10}, 4);
    const std::int32_t runs[4][4] = {{0, 2, 6, 4}, {0, 4, 6, 4}, {0, 0, 2, 0}, {0, 2, 2, 4}};
    const std::int32_t maxima[4] = {6, 7, 2, 4};
    for (int r = 0; r < 4; ++r) s.add(runs[r], &maxima[r]);
    // The mean: 0, 2, 4, 3.
    const Readout r = readout(s, 0, {0, 1, 2, 3}, {0, 1, 2, 3}, Threshold{0, 5});
    EXPECT_DOUBLE_EQ(r.peak, 4);
    EXPECT_DOUBLE_EQ(r.peakTime, 2);
    EXPECT_DOUBLE_EQ(r.halfTime, 1);  // the mean reaches 2 at time 1 itself
    EXPECT_DOUBLE_EQ(r.final, 3);
    EXPECT_DOUBLE_EQ(r.meanMax, 4.75);
    // The maxima's deviations from 4.75 are 1.25, 2.25, -2.75 and -0.75. Dividing by 3 gives the
    // sample variance, and dividing sd by 2 = sqrt(4) gives the standard error.
    const double sd = std::sqrt((1.25 * 1.25 + 2.25 * 2.25 + 2.75 * 2.75 + 0.75 * 0.75) / 3);
    // Student's t of 3 degrees at 95%, from tables.
    EXPECT_NEAR(r.meanMaxHigh - r.meanMax, 3.182446305284263 * sd / 2, 1e-9);
    EXPECT_NEAR(r.meanMax - r.meanMaxLow, 3.182446305284263 * sd / 2, 1e-9);
    ASSERT_TRUE(r.pThreshold);
    EXPECT_DOUBLE_EQ(*r.pThreshold, 0.5);  // two of four maxima reach 5
    const stochastic::Interval i = stochastic::clopperPearson(2, 4, 0.95);
    EXPECT_EQ(r.pLow, i.low);
    EXPECT_EQ(r.pHigh, i.high);

    // Half the peak between grid times: linear between them.
    LevelStatistics t({10}, 3);
    const std::int32_t rising[3] = {0, 1, 8};
    const std::int32_t top = 8;
    t.add(rising, &top);
    // The peak is 8, so half is 4, reached between 1 at time 10 and 8 at time 20: 10 + 10 * (4 -
    // 1) / (8 - 1).
    EXPECT_DOUBLE_EQ(readout(t, 0, {0, 10, 20}, {0, 1, 2}, std::nullopt).halfTime, 10 + 10 * 3.0 / 7.0);
    // With no threshold there is no probability to report.
    EXPECT_FALSE(readout(t, 0, {0, 10, 20}, {0, 1, 2}, std::nullopt).pThreshold);
}

}  // namespace
}  // namespace quorvel::experiment
