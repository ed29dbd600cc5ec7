// The runs have the chain's distribution: against the exact transient
// distribution (uniformization over the reachable states), against closed
// forms, and every run is a path of the model. Seeds are fixed, so each
// test passes or fails the same way every time; the levels are strict
// (a p-value below 0.001 fails).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chi_square.h"
#include "network_models.h"
#include "state_graph.h"
#include "uniformization.h"
#include "verify/stochastic/race_tables.h"
#include "verify/stochastic/random_stream.h"
#include "verify/stochastic/simulator.h"

namespace quorvel::test {
namespace {

using stochastic::RaceTables;
using stochastic::RandomStream;
using stochastic::RunObserver;
using stochastic::Simulator;

constexpr double strictLevel = 0.001;

// The state at each of the sample times: the last one entered at or
// before it.
class StateSampler : public RunObserver {
public:
    explicit StateSampler(const std::vector<double>& times) : times_(times) {}
    bool observe(double time, const verify::State& state, std::int64_t) override {
        while (next_ < times_.size() && times_[next_] < time) samples_.push_back(current_), ++next_;
        current_ = state.ints;
        return false;
    }
    std::vector<std::vector<std::int32_t>> finish() {
        while (samples_.size() < times_.size()) samples_.push_back(current_);
        return std::move(samples_);
    }

private:
    const std::vector<double>& times_;
    std::size_t next_ = 0;
    std::vector<std::int32_t> current_;
    std::vector<std::vector<std::int32_t>> samples_;
};

// counts[time][state] over `runs` runs of seed `seed`.
std::vector<std::vector<std::uint64_t>> empirical(const verify::Model& model, const StateGraph& graph,
                                                  const std::vector<double>& times, std::uint64_t runs,
                                                  std::uint64_t seed) {
    RaceTables tables(model);
    Simulator simulator(model, tables);
    std::vector<std::vector<std::uint64_t>> counts(times.size(), std::vector<std::uint64_t>(graph.states.size()));
    for (std::uint64_t run = 0; run < runs; ++run) {
        StateSampler sampler(times);
        RandomStream random(seed, 0, run);
        simulator.run(random, times.back(), sampler);
        const auto samples = sampler.finish();
        for (std::size_t t = 0; t < times.size(); ++t) {
            auto it = graph.index.find(samples[t]);
            if (it == graph.index.end()) {
                ADD_FAILURE() << "a run reached a state the model cannot reach";
                return counts;
            }
            ++counts[t][it->second];
        }
    }
    return counts;
}

struct NetworkCase {
    const char* what;
    std::vector<Species> species;
    std::vector<Reaction> reactions;
    std::vector<double> times;
};

// A hub: `n` reactions of scenario "1" that all change H, half raising it,
// half lowering it, each at the level of its own source (which nothing
// changes). Every firing changes what every rate reads.
NetworkCase hubCase(int n) {
    NetworkCase c{"a hub read by every reaction", {{"H", 0, 24}}, {}, {0.05, 0.2, 0.8}};
    for (int i = 0; i < n; ++i) {
        const std::string source = "S" + std::to_string(i);
        c.species.push_back({source, 1 + i % 3, 3});
        c.reactions.push_back({"1", source, "", "H", i % 2 ? 0.4 : 0.6, i % 2 ? -1 : 1});
    }
    return c;
}

// Small networks over the three scenario templates, all four activity
// choices of scenario "2", increments of both signs, and a hub.
const std::vector<NetworkCase>& networkCases() {
    static const std::vector<NetworkCase> cases = {
        {"scenario 0 and 1, both signs",
         {{"A", 3, 4}, {"B", 0, 3}, {"C", 1, 4}},
         {{"1", "A", "", "B", 6.0, 1},         // activation: k s A (L_B - B), B += 1
          {"1", "C", "", "B", 4.0, -1},        // inhibition: k s C B, B -= 1
          {"0", "B", "", "C", 0.5, 2},         // k s B, C += 2
          {"0", "A", "", "A", 0.3, -1},        // decay of A
          {"0", "C", "", "C", 0.4, -1}},
         {0.5, 2.0, 6.0}},
        {"scenario 2, every activity choice",
         {{"A", 2, 3}, {"B", 1, 3}, {"C", 0, 4}, {"D", 2, 3}},
         {{"2", "A", "B", "C", 8.0, 1, true, true},
          {"2", "A", "B", "C", 5.0, -1, false, false},
          {"2", "C", "D", "A", 6.0, 1, true, false},
          {"2", "D", "C", "B", 7.0, -1, false, true},
          {"0", "C", "", "D", 0.6, -1},
          {"1", "A", "", "D", 9.0, 1}},
         {0.5, 3.0, 10.0}},
        hubCase(120),
    };
    return cases;
}

void PrintTo(const NetworkCase& c, std::ostream* os) { *os << c.what; }

class ExactDistribution : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(ExactDistribution, RunsMatchUniformizationAtEverySampleTime) {
    const NetworkCase& c = GetParam();
    auto loaded = networkModel(c.species, c.reactions);
    const StateGraph graph = buildStateGraph(loaded->model);
    ASSERT_GT(graph.states.size(), 20u) << "the network should have room to move";
    const auto counts = empirical(loaded->model, graph, c.times, 6000, 2024);
    for (std::size_t t = 0; t < c.times.size(); ++t) {
        const auto exact = transientDistribution(graph.states.size(), graph.jumps, 0, c.times[t]);
        const ChiSquare test = chiSquareTest(counts[t], exact);
        EXPECT_GT(test.pValue, strictLevel) << "time " << c.times[t] << ": chi-square " << test.statistic << " on "
                                            << test.degrees << " degrees";
    }
    // The same comparison tells a wrong time apart: the test has power.
    const auto wrong = transientDistribution(graph.states.size(), graph.jumps, 0, c.times[0] * 1.5);
    EXPECT_LT(chiSquareTest(counts[0], wrong).pValue, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Networks, ExactDistribution, ::testing::ValuesIn(networkCases()), [](const auto& info) {
    return std::string(info.index == 0 ? "Scenarios0And1" : info.index == 1 ? "Scenario2" : "Hub");
});

// What a hub's firings concern is kept per variable: the tables grow with
// the number of reactions, not with its square (120 dependents for each
// of 120 transitions would be 14,400), and the hub case above runs on
// those ranges.
TEST(HubTables, DependentsAreKeptOncePerVariable) {
    const NetworkCase c = hubCase(120);
    auto loaded = networkModel(c.species, c.reactions);
    const RaceTables tables(loaded->model);
    const std::size_t n = loaded->model.transitions.size();
    ASSERT_EQ(n, 120u);
    for (std::size_t t = 0; t < n; ++t) {
        const auto& step = tables.steps[tables.stepOf[t]];
        EXPECT_TRUE(step.rateRanges > 0) << "transition " << t;
        EXPECT_EQ(step.rateCount, 121u) << "its own process and the 120 readers of H";
    }
    const std::size_t stored = tables.rateAfter.size() + tables.checkAfter.size() + tables.rateReaders.size() +
                               tables.checkReaders.size() + 2 * tables.ranges.size();
    EXPECT_LT(stored, 8 * n);
}

double binomial(int n, int i, double p) {
    return std::exp(std::lgamma(n + 1) - std::lgamma(i + 1) - std::lgamma(n - i + 1) + i * std::log(p) +
                    (n - i) * std::log1p(-p));
}

// Counts of the level of `species` at each time over the runs.
std::vector<std::vector<std::uint64_t>> levelCounts(const verify::Model& model, const std::string& species,
                                                    int levels, const std::vector<double>& times,
                                                    std::uint64_t runs) {
    const int variable = model.find(species);
    const std::uint32_t slot = model.variables[static_cast<std::size_t>(variable)].slot;
    RaceTables tables(model);
    Simulator simulator(model, tables);
    std::vector<std::vector<std::uint64_t>> counts(times.size(), std::vector<std::uint64_t>(levels + 1));
    for (std::uint64_t run = 0; run < runs; ++run) {
        StateSampler sampler(times);
        RandomStream random(77, 0, run);
        simulator.run(random, times.back(), sampler);
        const auto samples = sampler.finish();
        for (std::size_t t = 0; t < times.size(); ++t) ++counts[t][static_cast<std::size_t>(samples[t][slot])];
    }
    return counts;
}

struct ClosedForm {
    const char* what;
    std::vector<Species> species;
    std::vector<Reaction> reactions;
    int levels;      // of A
    int start;       // A's initial level; each of L units is on (or, for decay, alive) independently:
    double on;       // rate at which a unit turns on
    double off;      // ... and off
};

void PrintTo(const ClosedForm& c, std::ostream* os) { *os << c.what; }

class ClosedForms : public ::testing::TestWithParam<ClosedForm> {};

// Every case is L independent two-state units, so the level at t is
// Binomial(L, p(t)) with p(t) = p_inf + (p0 - p_inf) e^{-(on+off)t} and
// its mean is L p(t): first-order decay (A0 e^{-kt}), a reversible
// conversion (binomial in the stationary limit) and a saturating
// activation (L (1 - e^{-kt})).
TEST_P(ClosedForms, LevelIsBinomialWithTheMeanOfTheRateLaw) {
    const ClosedForm& c = GetParam();
    auto loaded = networkModel(c.species, c.reactions);
    const std::vector<double> times = {0.3, 1.0, 2.5, 40.0};
    const std::uint64_t runs = 5000;
    const auto counts = levelCounts(loaded->model, "A", c.levels, times, runs);
    const double pInf = c.on / (c.on + c.off);
    const double p0 = static_cast<double>(c.start) / c.levels;
    for (std::size_t t = 0; t < times.size(); ++t) {
        const double p = pInf + (p0 - pInf) * std::exp(-(c.on + c.off) * times[t]);
        std::vector<double> expected;
        double mean = 0;
        for (int i = 0; i <= c.levels; ++i) {
            expected.push_back(binomial(c.levels, i, p));
            mean += static_cast<double>(i) * static_cast<double>(counts[t][static_cast<std::size_t>(i)]);
        }
        mean /= static_cast<double>(runs);
        const ChiSquare test = chiSquareTest(counts[t], expected);
        EXPECT_GT(test.pValue, strictLevel) << "time " << times[t] << ": chi-square " << test.statistic;
        const double sd = std::sqrt(c.levels * p * (1 - p) / static_cast<double>(runs));
        EXPECT_NEAR(mean, c.levels * p, 4.5 * sd + 1e-12) << "time " << times[t];
    }
}

// Rate scale 0.5 for scenario "0" and 0.0333333 for "1", as the converter
// writes them for these nodes.
INSTANTIATE_TEST_SUITE_P(
    RateLaws, ClosedForms,
    ::testing::Values(
        ClosedForm{"first order decay", {{"A", 12, 12}}, {{"0", "A", "", "A", 0.8, -1}}, 12, 12, 0.0, 0.5 * 0.8},
        ClosedForm{"reversible conversion",
                   {{"A", 0, 10}, {"E", 3, 15}, {"F", 2, 15}},
                   {{"1", "E", "", "A", 6.0, 1}, {"1", "F", "", "A", 4.5, -1}},
                   10, 0, 0.0333333 * 6.0 * 3, 0.0333333 * 4.5 * 2},
        ClosedForm{"saturating activation",
                   {{"A", 0, 8}, {"E", 5, 15}},
                   {{"1", "E", "", "A", 3.0, 1}},
                   8, 0, 0.0333333 * 3.0 * 5, 0.0}),
    [](const auto& info) {
        return std::string(info.index == 0 ? "FirstOrderDecay" : info.index == 1 ? "ReversibleConversion"
                                                                                : "SaturatingActivation");
    });

// Records every step of a run.
class StepRecorder : public RunObserver {
public:
    struct Step {
        double time;
        std::int64_t transition;
        std::vector<std::int32_t> ints;
    };
    bool observe(double time, const verify::State& state, std::int64_t transition) override {
        steps.push_back({time, transition, state.ints});
        return false;
    }
    std::vector<Step> steps;
};

TEST(Trajectory, EveryStepIsAnEnabledTransitionAndItsAssignment) {
    const std::string example = verify::test::readFile(std::string(QUORVEL_SOURCE_DIR) + "/examples/mapk-cascade.xml");
    auto loaded = verify::test::loadModel(example);
    const verify::Model& model = loaded->model;
    RaceTables tables(model);
    Simulator simulator(model, tables);
    verify::Evaluator evaluator(model);
    std::size_t steps = 0;
    for (std::uint64_t run = 0; run < 20; ++run) {
        StepRecorder recorder;
        RandomStream random(5, 0, run);
        simulator.run(random, 400, recorder);
        ASSERT_EQ(recorder.steps.front().transition, -1);
        ASSERT_EQ(recorder.steps.front().ints, verify::initialState(model).ints);
        for (std::size_t s = 1; s < recorder.steps.size(); ++s) {
            const auto& before = recorder.steps[s - 1];
            const auto& step = recorder.steps[s];
            ASSERT_GE(step.time, before.time);
            ASSERT_LE(step.time, 400);
            const verify::Transition& t = model.transitions[static_cast<std::size_t>(step.transition)];
            const verify::Process& p = model.processes[t.process];
            ASSERT_EQ(before.ints[model.variables[p.locationVariable].slot], static_cast<std::int32_t>(t.source));
            ASSERT_TRUE(evaluator.holds(t.guard, before.ints.data(), nullptr)) << "step " << s << " of run " << run;
            // Its rate was positive where it fired.
            ASSERT_GT(evaluator.real(p.locations[t.source].rate, before.ints.data(), nullptr), 0);
            ASSERT_EQ(step.ints, successor(model, before.ints, static_cast<std::uint32_t>(step.transition)));
        }
        steps += recorder.steps.size();
    }
    EXPECT_GT(steps, 200u) << "the runs should fire";
}

}  // namespace
}  // namespace quorvel::test
