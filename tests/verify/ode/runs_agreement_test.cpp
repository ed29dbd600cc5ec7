// Where the mean-field ODE and the stochastic runs agree, and where they
// do not (docs/model.md, "The mean-field ODE"). Linear rates give the
// mean exactly (the closed forms of mean_field_test.cpp); a rate that
// multiplies two changing levels gives the mean only as the levels grow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "network_models.h"
#include "state_graph.h"
#include "uniformization.h"
#include "verify/ode/mean_field_solution.h"
#include "verify/stochastic/race_tables.h"
#include "verify/stochastic/random_stream.h"
#include "verify/stochastic/simulator.h"

namespace quorvel::test {
namespace {

// The levels of every int variable at the sample times, summed over runs.
class LevelSums : public stochastic::RunObserver {
public:
    LevelSums(const std::vector<double>& times, std::vector<double>& sums, std::vector<std::uint32_t> slots)
        : times_(times), sums_(sums), slots_(std::move(slots)) {}
    bool observe(double time, const verify::State& state, std::int64_t) override {
        while (next_ < times_.size() && times_[next_] < time) add(), ++next_;
        current_ = state.ints;
        return false;
    }
    void finish() {
        while (next_ < times_.size()) add(), ++next_;
    }

private:
    void add() {
        for (std::size_t v = 0; v < slots_.size(); ++v) sums_[next_ * slots_.size() + v] += current_[slots_[v]];
    }
    const std::vector<double>& times_;
    std::vector<double>& sums_;
    std::vector<std::uint32_t> slots_;
    std::size_t next_ = 0;
    std::vector<std::int32_t> current_;
};

// The runs' mean of each column of `ode` at its times.
std::vector<double> runsMean(const verify::Model& model, const ode::OdeSolution& ode, std::uint64_t runs) {
    std::vector<std::uint32_t> slots;
    for (std::uint32_t v : ode.variables) slots.push_back(model.variables[v].slot);
    std::vector<double> sums(ode.levels.size(), 0.0);
    stochastic::RaceTables tables(model);
    stochastic::Simulator simulator(model, tables);
    for (std::uint64_t run = 0; run < runs; ++run) {
        LevelSums observer(ode.times, sums, slots);
        stochastic::RandomStream random(2026, 0, run);
        simulator.run(random, ode.times.back(), observer);
        observer.finish();
    }
    for (double& s : sums) s /= static_cast<double>(runs);
    return sums;
}

// A cascade with a phosphatase, at L levels: Raf' = a Ras (L - Raf) - p P Raf,
// MEK' = a Raf (L - MEK) - p P MEK, with k scaled by 15 / L so that the
// fractions of L follow the same curves at every L. Raf · (L - MEK) makes
// it nonlinear.
std::vector<Reaction> cascade(int levels) {
    const double scale = 15.0 / levels;
    return {{"1", "Ras", "", "Raf", 0.6 * scale, 1},
            {"1", "P", "", "Raf", 0.5 * scale, -1},
            {"1", "Raf", "", "MEK", 0.9 * scale, 1},
            {"1", "P", "", "MEK", 0.4 * scale, -1}};
}

std::vector<Species> cascadeSpecies(int levels) {
    return {{"Ras", levels, levels}, {"P", levels / 3, levels}, {"Raf", 0, levels}, {"MEK", 0, levels}};
}

// At 300 levels the mean of 400 runs and the ODE agree within 1% of the
// levels at every time (they differ by at most 0.4% here; the mean's own
// noise is about 0.15% of L, the ODE's bias O(1/L)).
TEST(MeanFieldAgainstRuns, AtManyLevelsTheOdeIsTheRunsMean) {
    const int levels = 300;
    auto loaded = networkModel(cascadeSpecies(levels), cascade(levels));
    const ode::OdeSolution s = ode::solveMeanField(loaded->model, {0, 5, 15, 40, 100}, ode::OdeOptions{});
    const std::vector<double> mean = runsMean(loaded->model, s, 400);
    for (std::size_t t = 0; t < s.times.size(); ++t)
        for (std::size_t v = 0; v < s.names.size(); ++v)
            EXPECT_NEAR(mean[t * s.names.size() + v], s.level(t, v), 0.01 * levels)
                << s.names[v] << " at " << s.times[t];
}

// At 3 levels the same network's mean, computed exactly over its
// reachable states, lies well away from the ODE: with few levels a
// level's spread matters, and E[Raf (L - MEK)] is not E[Raf] (L - E[MEK]).
// The same check at 300 levels by runs is the test above.
TEST(MeanFieldAgainstRuns, AtFewLevelsTheOdeMissesTheMean) {
    const int levels = 3;
    auto loaded = networkModel(cascadeSpecies(levels), cascade(levels));
    const verify::Model& model = loaded->model;
    const ode::OdeSolution s = ode::solveMeanField(model, {0, 5, 15}, ode::OdeOptions{});
    const StateGraph graph = buildStateGraph(model);
    const std::size_t mek = static_cast<std::size_t>(s.column("MEK"));
    const std::uint32_t slot = model.variables[s.variables[mek]].slot;
    double worst = 0;
    for (std::size_t t = 1; t < s.times.size(); ++t) {
        const auto p = transientDistribution(graph.states.size(), graph.jumps, 0, s.times[t]);
        double mean = 0;
        for (std::size_t i = 0; i < p.size(); ++i) mean += p[i] * graph.states[i][slot];
        worst = std::max(worst, std::fabs(mean - s.level(t, mek)) / levels);
    }
    // More than 2% of the levels (3.2% here, eight times the difference at
    // 300 levels).
    EXPECT_GT(worst, 0.02);
}

// A rate that reads its own output twice (an inhibition of A by A):
// A' = -k s A², whose ODE decays as 1/t, while the runs' last unit goes at
// the rate of a single one, exponentially. From 2 levels the exact mean
// at time 20 is a tenth of the ODE's level.
TEST(MeanFieldAgainstRuns, ASelfProductDecaysAlgebraicallyInTheOdeAndExponentiallyInTheRuns) {
    auto loaded = networkModel({{"A", 2, 2}}, {{"1", "A", "", "A", 6.0, -1}});
    const verify::Model& model = loaded->model;
    const ode::OdeSolution s = ode::solveMeanField(model, {0, 20}, ode::OdeOptions{});
    const double ks = 6.0 * 0.0333333;
    EXPECT_NEAR(s.level(1, 0), 2 / (1 + 2 * ks * 20), 1e-5);
    const StateGraph graph = buildStateGraph(model);
    const auto p = transientDistribution(graph.states.size(), graph.jumps, 0, 20);
    const std::uint32_t slot = model.variables[s.variables[0]].slot;
    double mean = 0;
    for (std::size_t i = 0; i < p.size(); ++i) mean += p[i] * graph.states[i][slot];
    // From 2 at rate 4ks, then from 1 at rate ks.
    const double a = 4 * ks, b = ks;
    const double expected = std::exp(-a * 20) * 2 + a / (a - b) * (std::exp(-b * 20) - std::exp(-a * 20));
    EXPECT_NEAR(mean, expected, 1e-9);
    EXPECT_LT(mean, 0.15 * s.level(1, 0));
}

}  // namespace
}  // namespace quorvel::test
