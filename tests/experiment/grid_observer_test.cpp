// The level at a grid time is the one after the last firing at or before
// it; the maximum counts the levels between grid times too.
#include <gtest/gtest.h>

#include <vector>

#include "experiment/grid_observer.h"

namespace quorvel::experiment {
namespace {

struct Step {
    double time;
    std::int32_t level;
};

struct GridCase {
    const char* what;
    std::vector<Step> steps;  // the first is the initial state at time 0
    std::vector<std::int32_t> expected;  // at the grid times 0, 1, 2, 3
    std::int32_t maximum;
};

TEST(GridObserver, SamplesTheLastLevelAtOrBeforeEachTime) {
    const GridCase cases[] = {
        {"no firing", {{0, 4}}, {4, 4, 4, 4}, 4},
        {"a firing exactly at a grid time counts there", {{0, 4}, {1, 5}}, {4, 5, 5, 5}, 5},
        {"firings between grid times, the last one counts", {{0, 0}, {0.2, 1}, {0.7, 2}, {2.5, 1}}, {0, 2, 2, 1}, 2},
        {"a peak between two grid times is the maximum, not sampled", {{0, 1}, {1.2, 9}, {1.4, 1}}, {1, 1, 1, 1}, 9},
        {"a firing at time 0 after the initial state", {{0, 2}, {0, 3}}, {3, 3, 3, 3}, 3},
    };
    const std::vector<double> grid{0, 1, 2, 3};
    const std::vector<std::uint32_t> slots{1};
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        GridObserver observer(slots, grid);
        verify::State state;
        state.ints = {77, 0};
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            state.ints[1] = c.steps[i].level;
            EXPECT_FALSE(observer.observe(c.steps[i].time, state, i == 0 ? -1 : 0));
        }
        observer.finish();
        EXPECT_EQ(observer.values(), c.expected);
        EXPECT_EQ(observer.maxima(), std::vector<std::int32_t>{c.maximum});
    }
}

}  // namespace
}  // namespace quorvel::experiment
