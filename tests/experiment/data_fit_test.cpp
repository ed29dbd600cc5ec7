// Data against the simulated mean at the measured times themselves.
#include <gtest/gtest.h>

#include "experiment/data_fit.h"

namespace quorvel::experiment {
namespace {

TEST(DataFit, ComparesAtTheMeasuredTimesWhichTheRunsSample) {
    const std::vector<MeasuredSeries> data{
        {0, false, 0, {{5, 4, 1}, {10, 6, 2}, {99, 1, 1}}},  // 5 is off the grid; 99 beyond the horizon
        {0, false, 0, {{5, 3, 0}}},                          // no sd: no chi-square
    };
    std::vector<std::size_t> points;
    const std::vector<double> times = samplingTimes({0, 10, 20}, data, points);
    EXPECT_EQ(times, (std::vector<double>{0, 5, 10, 20}));
    EXPECT_EQ(points, (std::vector<std::size_t>{0, 2, 3}));

    ExperimentResult result;
    result.observables = {{"A", "A", 10}};
    result.times = times;
    result.gridPoints = points;
    ConditionResult c{"reference", {}, ConditionRuns{LevelStatistics({10}, 4)}, {}, {}, {}};
    // Two runs; the mean at the sampling times is 0, 3, 5, 5.
    const std::int32_t run1[] = {0, 2, 4, 4}, run2[] = {0, 4, 6, 6}, top1 = 4, top2 = 6;
    c.runs.statistics.add(run1, &top1);
    c.runs.statistics.add(run2, &top2);
    result.conditions.push_back(std::move(c));

    const std::vector<DataFit> fits = fitData(result, times, data);
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[0].points, 2u);
    EXPECT_DOUBLE_EQ(fits[0].sumSquares, 1 + 1);               // (4 - 3)^2 + (6 - 5)^2
    ASSERT_TRUE(fits[0].chiSquare);
    EXPECT_DOUBLE_EQ(*fits[0].chiSquare, 1.0 / 1 + 1.0 / 4);  // weighted by 1 / sd^2
    EXPECT_EQ(fits[1].points, 1u);
    EXPECT_DOUBLE_EQ(fits[1].sumSquares, 0);
    EXPECT_FALSE(fits[1].chiSquare);
}

}  // namespace
}  // namespace quorvel::experiment
