// The mean-field ODE: its solutions against closed forms, its right-hand
// side against the model's own programs at integer states, its Jacobian
// against difference quotients, and the models it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "network_models.h"
#include "verify/model/evaluator.h"
#include "verify/model/state_text.h"
#include "verify/ode/mean_field.h"
#include "verify/ode/mean_field_solution.h"
#include "verify/stochastic/race_tables.h"
#include "verify/stochastic/random_stream.h"
#include "verify/stochastic/simulator.h"
#include "verify_support.h"

namespace quorvel::test {
namespace {

using ode::MeanField;
using ode::OdeOptions;
using ode::OdeSolution;
using ode::solveMeanField;

// A process of one location with `rate` and one self-loop.
std::string reaction(const std::string& name, const std::string& rate, const std::string& guard,
                     const std::string& assignment, const std::string& declaration = "") {
    std::string t = "<template><name>" + name + "</name>";
    if (!declaration.empty()) t += "<declaration>" + declaration + "</declaration>";
    t += "<location id=\"" + name + ".a\">";
    if (!rate.empty()) t += "<label kind=\"exponentialrate\">" + rate + "</label>";
    t += "</location><init ref=\"" + name + ".a\"/>";
    return t + verify::test::transition(name + ".a", name + ".a", guard, assignment) + "</template>";
}

struct ClosedForm {
    const char* what;
    std::vector<Species> species;
    std::vector<Reaction> reactions;
    double (*level)(double t);  // of A
};

// Rate scale 0.5 for scenario "0", 0.0333333 for "1" (every node's
// levels scale factor is 1, network_models.h).
const ClosedForm closedForms[] = {
    {"first-order decay: A' = -k s A",
     {{"A", 12, 12}},
     {{"0", "A", "", "A", 0.8, -1}},
     [](double t) { return 12 * std::exp(-0.8 * 0.5 * t); }},
    {"saturating activation: A' = k s E (L - A), E constant",
     {{"A", 0, 8}, {"E", 5, 15}},
     {{"1", "E", "", "A", 3.0, 1}},
     [](double t) { return 8 * (1 - std::exp(-3.0 * 0.0333333 * 5 * t)); }},
    {"reversible conversion: A' = a (L - A) - b A",
     {{"A", 0, 10}, {"E", 3, 15}, {"F", 2, 15}},
     {{"1", "E", "", "A", 6.0, 1}, {"1", "F", "", "A", 4.5, -1}},
     [](double t) {
         const double a = 0.0333333 * 6.0 * 3, b = 0.0333333 * 4.5 * 2;
         return 10 * a / (a + b) * (1 - std::exp(-(a + b) * t));
     }},
    // The guard's bound, which the rate repeats, read once: A = 0.5 t up
    // to 4, then 5 - e^{-0.5 (t - 8)}.
    {"production up to a bound: A' = k s E, fading over the last level",
     {{"A", 0, 5}, {"E", 2, 15}},
     {{"0", "E", "", "A", 0.5, 1}},
     [](double t) { return t <= 8 ? 0.5 * t : 5 - std::exp(-0.5 * (t - 8)); }},
    {"an increment of 2: A' = 2 k s E (L - A)",
     {{"A", 0, 20}, {"E", 4, 15}},
     {{"1", "E", "", "A", 1.5, 2}},
     [](double t) { return 20 * (1 - std::exp(-2 * 1.5 * 0.0333333 * 4 * t)); }},
};

TEST(MeanFieldOde, ConvertedNetworksFollowTheirClosedForms) {
    const std::vector<double> times = {0, 0.3, 1, 2.5, 8, 10, 40};
    for (const ClosedForm& c : closedForms) {
        auto loaded = networkModel(c.species, c.reactions);
        const OdeSolution s = solveMeanField(loaded->model, times, OdeOptions{});
        const int a = s.column("A");
        ASSERT_GE(a, 0) << c.what;
        for (std::size_t t = 0; t < times.size(); ++t)
            EXPECT_NEAR(s.level(t, static_cast<std::size_t>(a)), c.level(times[t]), 1e-5 * c.species[0].levels)
                << c.what << " at " << times[t];
    }
}

// Bounds the rate does not see (of a rate of constant inputs) stop the
// level across its last step: x' = 1 while x <= 4, then 5 - x, so x = t
// up to 4 and 5 - e^{-(t-4)} after, never past 5; with steps of 2,
// z' = 2 while z <= 3, then 5 - z: z = 2t up to 1.5, 5 - 2e^{-(t-1.5)}
// after; w != 3 stops w at 3 the same way as x at 5 (a rate of two
// factors and an unequal one, the general path).
std::string boundModel() {
    return verify::test::nta(
        "int[0,100] x = 0; int[0,100] y = 3;",
        {reaction("Grow", "", "x + 1 &lt;= 5", "x = x + 1"),
         reaction("Drain", "(y > 0) ? 0.5 * y : 0.0", "y > 0", "y = y - 1"),
         reaction("Leap", "", "z + 2 &lt;= 5", "z = z + 2", "int[0,100] z = 0;"),
         reaction("Avoid", "", "w != 3", "w = w + 1", "int[0,100] w = 0;")},
        "system Grow, Drain, Leap, Avoid;");
}

TEST(MeanFieldOde, ABoundStopsTheLevelAcrossItsLastStep) {
    auto loaded = verify::test::loadModel(boundModel());
    const std::vector<double> times = {0, 1, 2, 4, 4.5, 6, 20};
    const OdeSolution s = solveMeanField(loaded->model, times, OdeOptions{});
    const auto x = static_cast<std::size_t>(s.column("x")), y = static_cast<std::size_t>(s.column("y"));
    const auto z = static_cast<std::size_t>(s.column("Leap.z")), w = static_cast<std::size_t>(s.column("Avoid.w"));
    for (std::size_t t = 0; t < times.size(); ++t) {
        const double at = times[t];
        EXPECT_NEAR(s.level(t, x), at <= 4 ? at : 5 - std::exp(-(at - 4)), 1e-4) << at;
        EXPECT_NEAR(s.level(t, y), 3 * std::exp(-0.5 * at), 1e-4) << at;
        EXPECT_LE(s.level(t, x), 5.0 + 1e-4);
        EXPECT_NEAR(s.level(t, z), at <= 1.5 ? 2 * at : 5 - 2 * std::exp(-(at - 1.5)), 1e-4) << at;
        EXPECT_NEAR(s.level(t, w), at <= 2 ? at : 3 - std::exp(-(at - 2)), 1e-4) << at;
    }
}

// Every int variable is a column, those no reaction changes at their
// initial value, a process's local under its own name.
TEST(MeanFieldOde, EveryIntVariableIsAColumn) {
    auto loaded = verify::test::loadModel(verify::test::nta(
        "int[0,10] a = 2; const int K = 3; int[0,9] fixed = 7; bool flag = true;",
        {reaction("P", "0.25 * a", "", "n = n + K", "int[0,1000] n = 1;")}, "system P;"));
    const OdeSolution s = solveMeanField(loaded->model, {0, 4}, OdeOptions{});
    EXPECT_EQ(s.names, (std::vector<std::string>{"a", "fixed", "P.n"}));
    EXPECT_EQ(s.level(1, 0), 2);
    EXPECT_EQ(s.level(1, 1), 7);
    EXPECT_NEAR(s.level(1, 2), 1 + 3 * 0.25 * 2 * 4, 1e-6);
}

// The expected change of each level per time unit, by the model's own
// programs on the Evaluator: per process, rate × increment when the rate
// is positive and the guard holds.
std::vector<double> expectedChange(const verify::Model& model, const MeanField& field, const verify::State& state) {
    verify::Evaluator evaluator(model);
    std::vector<double> change(model.variables.size(), 0.0);
    for (const verify::Process& p : model.processes) {
        const verify::Program& rateProgram = p.locations[0].rate;
        const double rate = rateProgram.empty() ? 1.0 : evaluator.real(rateProgram, state);
        for (std::uint32_t t : p.outgoing[0]) {
            const verify::Transition& tr = model.transitions[t];
            if (rate <= 0 || !evaluator.holds(tr.guard, state)) continue;
            for (const verify::Assignment& a : tr.assignments) {
                const std::uint32_t slot = model.variables[a.variable].slot;
                change[a.variable] += rate * static_cast<double>(evaluator.integer(a.value, state) - state.ints[slot]);
            }
        }
    }
    std::vector<double> out;
    for (std::uint32_t v : field.variables()) out.push_back(change[v]);
    return out;
}

std::vector<std::string> exampleModels() {
    std::vector<std::string> texts;
    for (const char* name : {"mapk-cascade", "p53-mdm2-feedback", "growth-factor-integration"})
        texts.push_back(verify::test::readFile(std::string(QUORVEL_SOURCE_DIR) + "/examples/" + name + ".xml"));
    // Every scenario template, both signs, all four activity choices of "2".
    texts.push_back(convertNetwork(networkText({{"A", 2, 3}, {"B", 1, 3}, {"C", 0, 4}, {"D", 2, 3}},
                                               {{"2", "A", "B", "C", 8.0, 1, true, true},
                                                {"2", "A", "B", "C", 5.0, -1, false, false},
                                                {"2", "C", "D", "A", 6.0, 1, true, false},
                                                {"2", "D", "C", "B", 7.0, -1, false, true},
                                                {"0", "C", "", "D", 0.6, -1},
                                                {"1", "A", "", "D", 9.0, 1},
                                                {"1", "C", "", "B", 4.0, -1}})));
    return texts;
}

// The states a few runs visit.
class StateCollector : public stochastic::RunObserver {
public:
    bool observe(double, const verify::State& state, std::int64_t) override {
        states.push_back(state);
        return false;
    }
    std::vector<verify::State> states;
};

// At integer levels the continuous reading is the discrete one: in every
// state the runs visit, the derivative is their expected change, bounds
// and the ends of the levels included (for steps of 1, which is all the
// examples have; a bound on a step of 2 or more fades over the step).
TEST(MeanFieldOde, AtIntegerStatesTheDerivativeIsTheRunsExpectedChange) {
    for (const std::string& text : exampleModels()) {
        auto loaded = verify::test::loadModel(text);
        const verify::Model& model = loaded->model;
        const MeanField field(model);
        ASSERT_GT(field.size(), 0u);
        stochastic::RaceTables tables(model);
        stochastic::Simulator simulator(model, tables);
        StateCollector collector;
        for (std::uint64_t run = 0; run < 30; ++run) {
            stochastic::RandomStream random(9, 0, run);
            simulator.run(random, 400, collector);
        }
        ASSERT_GT(collector.states.size(), 100u);
        std::vector<double> y(field.size()), dy(field.size());
        for (const verify::State& state : collector.states) {
            for (std::size_t i = 0; i < field.size(); ++i) y[i] = state.ints[model.variables[field.variables()[i]].slot];
            field.derivative(y.data(), dy.data());
            const std::vector<double> expected = expectedChange(model, field, state);
            for (std::size_t i = 0; i < field.size(); ++i)
                ASSERT_NEAR(dy[i], expected[i], 1e-12 * (1 + std::fabs(expected[i])))
                    << model.variables[field.variables()[i]].name << " in " << verify::describeState(model, state.ints.data());
        }
    }
}

// The analytic Jacobian against central differences, at levels between
// the integers (away from the kinks of the bounds and of the factors'
// zeros).
TEST(MeanFieldOde, JacobianMatchesDifferenceQuotients) {
    std::mt19937 random(5);
    std::vector<std::string> models = exampleModels();
    models.push_back(boundModel());
    for (const std::string& text : models) {
        auto loaded = verify::test::loadModel(text);
        const MeanField field(loaded->model);
        const std::size_t n = field.size();
        for (int sample = 0; sample < 20; ++sample) {
            std::vector<double> y(n);
            for (double& v : y) v = std::uniform_int_distribution<int>(0, 15)(random) + 0.2 + 0.6 * std::uniform_real_distribution<double>()(random);
            std::vector<double> jacobian(n * n, 0.0);
            field.jacobian(y.data(), jacobian.data());
            const double h = 1e-6;
            for (std::size_t k = 0; k < n; ++k) {
                std::vector<double> up = y, down = y, fUp(n), fDown(n);
                up[k] += h, down[k] -= h;
                field.derivative(up.data(), fUp.data());
                field.derivative(down.data(), fDown.data());
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_NEAR(jacobian[k * n + i], (fUp[i] - fDown[i]) / (2 * h), 1e-6) << i << "," << k;
            }
        }
    }
}

// Analytic and difference-quotient Jacobians solve to the same levels.
TEST(MeanFieldOde, BothJacobiansGiveTheSameSolution) {
    auto loaded = verify::test::loadModel(exampleModels()[0]);
    OdeOptions quotients;
    quotients.analyticJacobian = false;
    const std::vector<double> times = {0, 50, 100, 200};
    const OdeSolution a = solveMeanField(loaded->model, times, OdeOptions{});
    const OdeSolution b = solveMeanField(loaded->model, times, quotients);
    ASSERT_EQ(a.levels.size(), b.levels.size());
    for (std::size_t i = 0; i < a.levels.size(); ++i) EXPECT_NEAR(a.levels[i], b.levels[i], 1e-4) << i;
    EXPECT_GT(a.statistics.jacobians, 0);
}

// The models the ODE cannot take, each refused at its process with the
// reason.
TEST(MeanFieldOde, RefusesShapesItCannotTakeAtTheProcess) {
    struct Case {
        const char* what;
        std::string model;
        const char* message;
    };
    const std::string two = "<template><name>P</name><location id=\"P.a\"/><location id=\"P.b\"/><init ref=\"P.a\"/>" +
                            verify::test::transition("P.a", "P.b", "", "x = x + 1") + "</template>";
    const std::string fork = "<template><name>P</name><location id=\"P.a\"/><init ref=\"P.a\"/>" +
                             verify::test::transition("P.a", "P.a", "", "x = x + 1") +
                             verify::test::transition("P.a", "P.a", "", "x = x - 1") + "</template>";
    const Case cases[] = {
        {"two locations", verify::test::nta("int[0,9] x;", {two}, "system P;"),
         "the mean-field ODE cannot take P: it has 2 locations"},
        {"two transitions", verify::test::nta("int[0,9] x;", {fork}, "system P;"),
         "the mean-field ODE cannot take P: it has 2 transitions"},
        {"an assignment from another variable",
         verify::test::nta("int[0,9] x; int[0,9] y;", {reaction("P", "", "", "x = y + 1"), reaction("Q", "", "", "y = y + 1")},
                           "system P, Q;"),
         "its assignment to x is not of the form x = x + c"},
        {"a rate that is no product", verify::test::nta("int[0,9] x;", {reaction("P", "x * x + 1.0", "", "x = x + 1")}, "system P;"),
         "its rate is not a product of levels and constants under conditions"},
        {"a negative rate", verify::test::nta("int[0,9] x;", {reaction("P", "-2.0", "", "x = x + 1")}, "system P;"),
         "a rate must be at least 0"},
        {"a guard that is no conjunction", verify::test::nta("int[0,9] x;", {reaction("P", "", "x &lt; 3 || x > 5", "x = x + 1")}, "system P;"),
         "its guard is not a conjunction of bounds on levels"},
    };
    for (const Case& c : cases) {
        auto loaded = verify::test::loadModel(c.model);
        try {
            MeanField field(loaded->model);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const Failure& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
            EXPECT_TRUE(loaded->source.contains(e.where())) << c.what;
        }
    }
}

// A converted model's process is named with what it does.
TEST(MeanFieldOde, ARefusedReactionIsNamedByWhatItDoes) {
    std::string text = exampleModels()[0];
    const std::string from = "Raf = Raf + (1)";
    text.replace(text.find(from), from.size(), "Raf = MEK + (1)");
    auto loaded = verify::test::loadModel(text);
    try {
        MeanField field(loaded->model);
        ADD_FAILURE() << "accepted";
    } catch (const Failure& e) {
        EXPECT_NE(std::string(e.what()).find("cannot take Reaction1 (active Ras_GTP and inactive Raf change Raf by 1): "),
                  std::string::npos)
            << e.what();
    }
}

TEST(MeanFieldOde, TimesOutOfOrderAreRefused) {
    auto loaded = verify::test::loadModel(exampleModels()[0]);
    for (const std::vector<double>& times :
         {std::vector<double>{5, 2}, std::vector<double>{-1}, std::vector<double>{1, NAN}}) {
        EXPECT_THROW(solveMeanField(loaded->model, times, OdeOptions{}), Failure);
    }
}

// A solve CVODE cannot finish says why and where it stopped.
TEST(MeanFieldOde, ACvodeFailureIsAFailureWithItsMessage) {
    auto loaded = verify::test::loadModel(exampleModels()[0]);
    OdeOptions few;
    few.maxSteps = 3;
    try {
        solveMeanField(loaded->model, {0, 200}, few);
        ADD_FAILURE() << "solved in 3 steps";
    } catch (const Failure& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("the mean-field ODE could not be solved beyond time "), std::string::npos) << message;
        EXPECT_NE(message.find("CV_TOO_MUCH_WORK"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace quorvel::test
