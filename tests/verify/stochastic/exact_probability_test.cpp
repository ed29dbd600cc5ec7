// The exact transient analysis against an independent computation: the
// chain built by the test's own search (state_graph.h), its goal states
// made absorbing, and a dense matrix exponential of it, on converted
// networks of every scenario and hand-written models of several
// locations. And the runs against the exact values: the runs' interval
// covers them on a table of queries with fixed seeds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "network_models.h"
#include "state_graph.h"
#include "verify/exact/reachability.h"
#include "verify/model/evaluator.h"
#include "verify/model/placed_text.h"
#include "verify/stochastic/clopper_pearson.h"
#include "verify/stochastic/formula_watch.h"
#include "verify/stochastic/random_stream.h"
#include "verify/stochastic/simulator.h"
#include "verify/stochastic/stochastic_query.h"
#include "verify/stochastic/watch_index.h"
#include "verify/transient/transient_engine.h"
#include "verify_support.h"

namespace quorvel::test {
namespace {

using Matrix = std::vector<std::vector<double>>;

// Multiplies dense n×n matrices and skips the inner loop wherever a's entry is zero, which spares
// most of the work on sparse generators.
Matrix product(const Matrix& a, const Matrix& b) {
    const std::size_t n = a.size();
    Matrix c(n, std::vector<double>(n, 0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k)
            if (a[i][k] != 0)
                for (std::size_t j = 0; j < n; ++j) c[i][j] += a[i][k] * b[k][j];
    return c;
}

// e^{Q t} by scaling and squaring: the Taylor series of e^{Q t / 2^s},
// whose norm is below 1/2, to 30 terms, then squared s times.
Matrix exponential(const Matrix& q, double t) {
    const std::size_t n = q.size();
    double norm = 0;
    for (const auto& row : q) {
        double sum = 0;
        for (double x : row) sum += std::fabs(x);
        // norm is the largest absolute row sum of Q t, its infinity norm.
        norm = std::max(norm, sum * t);
    }
    int squarings = 0;
    while (norm > 0.5) norm /= 2, ++squarings;
    const double scale = t / std::ldexp(1.0, squarings);
    Matrix a(n, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) a[i][j] = q[i][j] * scale;
    Matrix result(n, std::vector<double>(n, 0)), term(n, std::vector<double>(n, 0));
    // result and term both start as the identity. Step k turns term into A^k/k! by multiplying by
    // A and dividing by k, then adds it into result.
    for (std::size_t i = 0; i < n; ++i) result[i][i] = term[i][i] = 1;
    for (int k = 1; k <= 30; ++k) {
        term = product(term, a);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) term[i][j] /= k, result[i][j] += term[i][j];
    }
    // Squaring s times undoes the scaling: (e^{Qt/2^s})^{2^s} = e^{Qt}.
    for (int s = 0; s < squarings; ++s) result = product(result, result);
    return result;
}

// The text is stored beside its query and the pair is heap-allocated, so the pointer into c->text
// given to readProbability stays valid as long as the Compiled does.
struct Compiled {
    std::string text;
    stochastic::ProbabilityQuery query;
};

std::unique_ptr<Compiled> compile(const std::string& text, const verify::Model& model) {
    auto c = std::make_unique<Compiled>();
    c->text = text;
    c->query = stochastic::readProbability(verify::PlacedText::verbatim(c->text, c->text.data()), model);
    return c;
}

// Pr of the query by the dense exponential of the test's own chain.
double denseProbability(const verify::Model& model, const StateGraph& graph, const stochastic::ProbabilityQuery& q) {
    verify::Evaluator evaluator(model);
    // Every state is judged with the initial doubles, because the graph's states give only their
    // ints.
    const std::vector<double> doubles = verify::initialState(model).doubles;
    const std::size_t n = graph.states.size();
    std::vector<bool> goal(n);
    for (std::size_t i = 0; i < n; ++i)
        goal[i] = evaluator.holds(q.formula, graph.states[i].data(), doubles.data()) != q.always;
    Matrix generator(n, std::vector<double>(n, 0));
    for (const Jump& j : graph.jumps) {
        // Self-loops change no state, so they leave the generator unchanged.
        if (goal[j.from] || j.from == j.to) continue;
        generator[j.from][j.to] += j.rate;
        generator[j.from][j.from] -= j.rate;
    }
    const Matrix p = exponential(generator, q.horizon);
    double reached = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (goal[i]) reached += p[0][i];
    return q.always ? 1 - reached : reached;
}

// A named way to build a model, and the queries asked of it. make is a function, so each test
// builds its own fresh model.
struct ModelCase {
    const char* what;
    std::unique_ptr<verify::test::LoadedModel> (*make)();
    std::vector<std::string> queries;
};

std::unique_ptr<verify::test::LoadedModel> scenarios0And1() {
    return networkModel({{"A", 3, 4}, {"B", 0, 3}, {"C", 1, 4}},
                        {{"1", "A", "", "B", 6.0, 1}, {"1", "C", "", "B", 4.0, -1}, {"0", "B", "", "C", 0.5, 2},
                         {"0", "A", "", "A", 0.3, -1}, {"0", "C", "", "C", 0.4, -1}});
}

std::unique_ptr<verify::test::LoadedModel> scenario2() {
    return networkModel({{"A", 2, 3}, {"B", 1, 3}, {"C", 0, 4}, {"D", 2, 3}},
                        {{"2", "A", "B", "C", 8.0, 1, true, true},
                         {"2", "A", "B", "C", 5.0, -1, false, false},
                         {"2", "C", "D", "A", 6.0, 1, true, false},
                         {"2", "D", "C", "B", 7.0, -1, false, true},
                         {"0", "C", "", "D", 0.6, -1}});
}

// A cycle of three locations with their own rates, one of them with two
// transitions (the rate split between them), beside a counter whose rate
// reads the cycle's location.
std::unique_ptr<verify::test::LoadedModel> locations() {
    using verify::test::templ;
    using verify::test::transition;
    // Location a has rate 2 and leads to b. Location b's rate 0.5 + n is split between b→c and
    // b→a, and b→a resets n. Location c has no rate label.
    const std::string cycle =
        "<template><name>Cycle</name>"
        "<location id=\"a\"><name>a</name><label kind=\"exponentialrate\">2</label></location>"
        "<location id=\"b\"><name>b</name><label kind=\"exponentialrate\">0.5 + n</label></location>"
        "<location id=\"c\"><name>c</name></location><init ref=\"a\"/>"
        "<transition><source ref=\"a\"/><target ref=\"b\"/></transition>"
        "<transition><source ref=\"b\"/><target ref=\"c\"/></transition>"
        "<transition><source ref=\"b\"/><target ref=\"a\"/><label kind=\"assignment\">n = 0</label></transition>"
        "<transition><source ref=\"c\"/><target ref=\"a\"/></transition></template>";
    // The counter's rate is 3 while n < 2 and 0.25 after that. It counts up to 4, and from then on
    // the n == 4 self-loop keeps a transition enabled.
    const std::string counter =
        "<template><name>Counter</name><location id=\"k\"><name>k</name>"
        "<label kind=\"exponentialrate\">n &lt; 2 ? 3.0 : 0.25</label></location><init ref=\"k\"/>"
        "<transition><source ref=\"k\"/><target ref=\"k\"/><label kind=\"guard\">n &lt; 4</label>"
        "<label kind=\"assignment\">n = n + 1</label></transition>"
        "<transition><source ref=\"k\"/><target ref=\"k\"/><label kind=\"guard\">n == 4</label>"
        "<label kind=\"assignment\">n = 4</label></transition></template>";
    return verify::test::loadModel("<nta><declaration>int[0,4] n = 0;</declaration>" + cycle + counter +
                                   "<system>system Cycle, Counter;</system></nta>");
}

// The function-local static builds the cases once, on the first call, which
// INSTANTIATE_TEST_SUITE_P makes.
const std::vector<ModelCase>& modelCases() {
    static const std::vector<ModelCase> cases = {
        {"scenarios 0 and 1", scenarios0And1,
         {"Pr[<=2](<> B >= 2)", "Pr[<=6](<> C == 0)", "Pr[<=0.5]([] A >= 3)", "Pr[<=40](<> B == 3 && C >= 2)",
          "Pr[<=0](<> B >= 1)", "Pr[<=3](<> A >= 0)"}},
        {"scenario 2", scenario2, {"Pr[<=3](<> C >= 3)", "Pr[<=10]([] A > 0)", "Pr[<=1](<> B == 0 || D == 3)"}},
        {"several locations", locations,
         {"Pr[<=1](<> Cycle.c)", "Pr[<=5](<> n == 4)", "Pr[<=5]([] !(Cycle.b && n >= 2))", "Pr[<=30](<> deadlock)"}},
    };
    return cases;
}

// Lets gtest print a case by its description instead of its bytes.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.what; }

class ExactProbability : public ::testing::TestWithParam<ModelCase> {};

// Each query must be decided within a budget of 1000000 states with an error below 1e-10. Its
// probability must then agree within 1e-9 with the dense exponential of the test's own chain.
TEST_P(ExactProbability, MatchesTheDenseExponentialOfTheChain) {
    auto loaded = GetParam().make();
    const verify::Model& model = loaded->model;
    const StateGraph graph = buildStateGraph(model);
    verify::Reachability states(model);
    transient::TransientEngine engine(model);
    for (const std::string& text : GetParam().queries) {
        auto c = compile(text, model);
        const transient::ExactProbability exact = engine.probability(states, c->query, 1000000, 1e-10);
        ASSERT_TRUE(exact.decided) << text;
        EXPECT_LT(exact.error, 1e-10) << text;
        EXPECT_NEAR(exact.probability, denseProbability(model, graph, c->query), 1e-9) << text;
    }
}

// Each query gets 10000 runs, and a 99.9% Clopper–Pearson interval on their successes must contain
// the exact value.
TEST_P(ExactProbability, RunsIntervalCoversTheExactValue) {
    auto loaded = GetParam().make();
    const verify::Model& model = loaded->model;
    verify::Reachability states(model);
    transient::TransientEngine engine(model);
    stochastic::Simulator simulator(model, engine.tables());
    std::uint64_t place = 0;
    for (const std::string& text : GetParam().queries) {
        auto c = compile(text, model);
        const double exact = engine.probability(states, c->query, 1000000, 1e-9).probability;
        const stochastic::WatchIndex index(model, {c->query.formula});
        const std::uint64_t runs = 10000;
        std::uint64_t successes = 0;
        for (std::uint64_t i = 0; i < runs; ++i) {
            stochastic::FormulaWatch watch(model, c->query.formula, !c->query.always, index, simulator);
            // The stream is seeded by (17, query index, run index), so every run has its own
            // stream and the outcomes repeat from one test run to the next.
            stochastic::RandomStream random(17, place, i);
            simulator.run(random, c->query.horizon, watch);
            // A run succeeds when seen() differs from q.always, the same rule denseProbability
            // uses to pick goal states.
            successes += watch.seen() != c->query.always;
        }
        const stochastic::Interval i = stochastic::clopperPearson(successes, runs, 0.999);
        EXPECT_LE(i.low, exact) << text;
        EXPECT_GE(i.high, exact) << text;
        ++place;
    }
}

// Names follow the order of modelCases, one name for each of its three cases.
std::string caseName(const ::testing::TestParamInfo<ModelCase>& info) {
    const char* names[] = {"Scenarios0And1", "Scenario2", "SeveralLocations"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Models, ExactProbability, ::testing::ValuesIn(modelCases()), caseName);

// Runs the engine's recorded distribution for "C" and "A + 2 * D" at each time, on a uniform grid
// and on four uneven times. Each row's mean and median is checked against the unabsorbed chain's
// e^{Gt} started from state 0.
TEST(ExactGridDistribution, MeansAndQuantilesMatchTheDenseExponential) {
    auto loaded = scenario2();
    const verify::Model& model = loaded->model;
    const StateGraph graph = buildStateGraph(model);
    verify::Reachability states(model);
    transient::TransientEngine engine(model);
    // The recorded expressions, compiled as simulate compiles them.
    const std::string text = "simulate [<=4] { C, A + 2 * D }";
    const stochastic::SimulateQuery q =
        stochastic::readSimulate(verify::PlacedText::verbatim(text, text.data()), model);
    // A uniform grid, and uneven times that do not begin at 0 (an
    // experiment's, with measured times among the grid's).
    const transient::ExactDistribution ds[] = {
        engine.distribution(states, q.watched, 4, 5, 1000000, 1e-10),
        engine.distribution(states, q.watched, std::vector<double>{0.25, 0.3, 1.7, 4}, 1000000, 1e-10)};
    ASSERT_EQ(ds[1].summary.times().size(), 4u);
    for (const transient::ExactDistribution& d : ds) {
        ASSERT_TRUE(d.decided);
        // The distribution must have explored exactly the states of the test's own graph, so the
        // dense matrix spans the same chain.
        ASSERT_EQ(d.states, graph.states.size());
        Matrix generator(graph.states.size(), std::vector<double>(graph.states.size(), 0));
        for (const Jump& j : graph.jumps)
            if (j.from != j.to) generator[j.from][j.to] += j.rate, generator[j.from][j.from] -= j.rate;
        // Expression 0 is C and expression 1 is A + 2 * D, read from the variables' slots in a
        // state's ints.
        auto value = [&](const std::vector<std::int32_t>& ints, std::size_t e) {
            auto v = [&](const char* name) { return ints[model.variables[model.find(name)].slot]; };
            return e == 0 ? v("C") : v("A") + 2 * v("D");
        };
        for (std::size_t g = 0; g < d.summary.times().size(); ++g) {
            const Matrix p = exponential(generator, d.summary.times()[g]);
            for (std::size_t e = 0; e < 2; ++e) {
                double mean = 0, below = 0;
                for (std::size_t i = 0; i < graph.states.size(); ++i) mean += p[0][i] * value(graph.states[i], e);
                const stochastic::SummaryRow row = d.summary.row(g, e);
                EXPECT_NEAR(row.mean, mean, 1e-9) << g << "," << e;
                // The median: at least half the probability at or below it, less
                // than half strictly below it.
                for (std::size_t i = 0; i < graph.states.size(); ++i)
                    if (value(graph.states[i], e) < row.q50) below += p[0][i];
                EXPECT_LT(below, 0.5) << g << "," << e;
                double atOrBelow = below;
                for (std::size_t i = 0; i < graph.states.size(); ++i)
                    if (value(graph.states[i], e) == row.q50) atOrBelow += p[0][i];
                EXPECT_GE(atOrBelow, 0.5 - 1e-9) << g << "," << e;
            }
        }
    }
}

// With a budget of 5 states the search stops before it can decide, and it reports the 5 states it
// reached.
TEST(ExactProbability, BudgetLeavesItUndecidedWithTheCount) {
    auto loaded = scenarios0And1();
    verify::Reachability states(loaded->model);
    transient::TransientEngine engine(loaded->model);
    auto c = compile("Pr[<=40](<> B == 3 && C >= 2)", loaded->model);
    const transient::ExactProbability e = engine.probability(states, c->query, 5, 1e-9);
    EXPECT_FALSE(e.decided);
    EXPECT_EQ(e.states, 5u);
}

}  // namespace
}  // namespace quorvel::test
