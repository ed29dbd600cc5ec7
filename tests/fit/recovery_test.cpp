// Fits of synthetic data made from known parameters by the same runs the
// fit makes: without noise the truth comes back within 5%, with noise it
// lies within the profile intervals, and a value the data do not see is
// reported as not identifiable. The fitted network, converted, is the
// original with the fitted values set through the changes layer.
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "experiment/condition_model.h"
#include "experiment/template_folder.h"
#include "fit/fit_run.h"
#include "fit/exact_simulator.h"
#include "fit/ode_simulator.h"
#include "fit/ssa_simulator.h"

namespace quorvel::fit {
namespace {

// S drives T up, T decays; U would drive T too, but no measured
// condition has any U, so nothing in the data depends on its rate.
const std::string network = R"(<?xml version="1.0"?>
<graph>
  <node id="s" label="S"><att name="canonicalName" value="S"/><att name="initialConcentration" value="10"/><att name="levels" value="10"/><att name="levels scale factor" value="1"/></node>
  <node id="t" label="T"><att name="canonicalName" value="T"/><att name="initialConcentration" value="0"/><att name="levels" value="10"/><att name="levels scale factor" value="1"/></node>
  <node id="u" label="U"><att name="canonicalName" value="U"/><att name="initialConcentration" value="0"/><att name="levels" value="10"/><att name="levels scale factor" value="1"/></node>
  <edge id="e1" label="S act T" source="s" target="t"><att name="k" value="0.1"/><att name="scenario" value="1"/><att name="increment" value="1"/><graphics cy:targetArrow="6"/></edge>
  <edge id="e2" label="T decay" source="t" target="t"><att name="k" value="1"/><att name="scenario" value="0"/><att name="increment" value="-1"/><graphics cy:targetArrow="3"/></edge>
  <edge id="e3" label="U act T" source="u" target="t"><att name="k" value="0.3"/><att name="scenario" value="1"/><att name="increment" value="1"/><graphics cy:targetArrow="6"/></edge>
</graph>
)";

// The simulator inside Flaky makes 100 runs with seed 7, so the same model gives the same means on
// every call.
constexpr std::uint64_t runs = 100, seed = 7;

// The runs, failing on every n-th call when asked to, as a model whose
// changed values drive a level out of its range does.
class Flaky : public MeanSimulator {
public:
    const char* name() const override { return "flaky"; }
    SimulatedMeans simulate(const verify::Model& model, const SimulationRequest& request,
                            const std::atomic<int>* stop) const override {
        // calls only counts while failEvery is nonzero; with failEvery 5, calls 5, 10, 15 and so
        // on throw. It is atomic and mutable because simulate is const and a fit runs on two
        // threads.
        if (failEvery && ++calls % failEvery == 0) throw Failure(FailureCause::Content, "a level left its range");
        return ssa.simulate(model, request, stop);
    }
    SsaSimulator ssa{runs, seed};
    int failEvery = 0;
    mutable std::atomic<int> calls{0};
};
// Data are made for the reference condition and for halfS, which sets S to 5, so the two curves of
// T differ in their drive.
const Condition halfS{"halfS", {parseValueChange("S=5")}};

enum class Simulated { Runs, Ode, Exact };

// Every input of a fit, owned in one place so that the problem's pointers hold.
struct Synthetic {
    // Builds the base model, simulates each condition under the true rates, writes the results as
    // a tab-separated measurement table, reads that table back and assembles the FitProblem from
    // it.
    Synthetic(const std::vector<FitParameter>& parameters, const std::vector<ValueChange>& truth, double noise,
              Simulated simulated = Simulated::Runs)
        : base("net.xgmml") {
        // Runs goes through Flaky, so that only SSA-based setups can have failures injected; Ode
        // and Exact use their own simulators directly.
        const MeanSimulator& used = simulated == Simulated::Ode     ? static_cast<const MeanSimulator&>(ode)
                                    : simulated == Simulated::Exact ? static_cast<const MeanSimulator&>(exact)
                                                                    : simulator;
        templates = findTemplateFolder();
        buildConditionModel(base, network, {}, templates);
        std::ostringstream table;
        table << "observableId\tsimulationConditionId\ttime\tmeasurement\tnoiseParameters\n";
        // The fixed seed 11 gives the same noise draws in every test; a draw is taken only when
        // noise > 0.
        std::mt19937_64 random(11);
        std::normal_distribution<double> gauss(0.0, noise);
        for (const Condition* c : {&reference, &halfS}) {
            std::vector<ValueChange> changes = truth;
            // The true rates come first and the condition's changes are appended after them, so
            // halfS's S=5 joins the changed rates.
            changes.insert(changes.end(), c->changes.begin(), c->changes.end());
            ConditionModel model("net.xgmml");
            buildConditionModel(model, network, changes, templates);
            SimulationRequest request{{static_cast<std::uint32_t>(model.compiled.find("T"))}, {10}, {}, false};
            // Times 1 to 8 give eight points of T per condition, which makes 16 measured rows.
            for (int t = 1; t <= 8; ++t) request.times.push_back(t);
            const SimulatedMeans means = used.simulate(model.compiled, request, nullptr);
            for (std::size_t i = 0; i < request.times.size(); ++i)
                table << "T\t" << c->id << '\t' << request.times[i] << '\t'
                      << shortestText(means.mean[0][i] + (noise > 0 ? gauss(random) : 0.0)) << '\t'
                      << (noise > 0 ? noise : 0.1) << '\n';
        }
        dataText = table.str();
        dataSource.assign(dataText.data(), dataText.size());
        data = readMeasuredData(dataSource, base.document->first_node());
        FitInputs in;
        in.networkPath = "net.xgmml";
        in.bytes = network;
        in.templates = templates;
        in.parameters = parameters;
        // Only halfS is passed as a condition, while the table also holds rows under the reference
        // condition's id.
        in.conditions = {halfS};
        in.data = &data;
        in.dataSource = &dataSource;
        in.simulator = &used;
        problem = std::make_unique<FitProblem>(std::move(in));
    }

    // Four starts with seed 3 on two threads; the fixed seed makes the choice of starts repeat
    // between runs.
    FitResult fit(LocalMethod local = LocalMethod::Sbplx) const {
        FitOptions options;
        options.starts.local = local;
        options.starts.starts = 4;
        options.starts.seed = 3;
        options.starts.threads = 2;
        return runFit(*problem, options, nullptr);
    }

    const Condition reference = referenceCondition();
    ConditionModel base;
    std::string templates;
    Flaky simulator;
    OdeSimulator ode;
    ExactSimulator exact;
    std::string dataText;
    Source dataSource;
    MeasuredData data;
    // Declared last, so it is destroyed first, before the data and source that its inputs point
    // at.
    std::unique_ptr<FitProblem> problem;
};

// A log10-scaled rate bounded to [0.01, 10], three decades; the nominal value is where the fit
// starts.
FitParameter rate(const char* id, double nominal) {
    FitParameter p;
    p.id = id;
    p.name = parseValueName(id);
    p.scale = Scale::Log10;
    p.lower = 0.01;
    p.upper = 10;
    p.nominal = nominal;
    return p;
}

// The true rates 0.5 and 0.2 differ from the nominal values 0.1 and 1 used in the tests, so the
// fit has to move away from its start.
const std::vector<ValueChange> truth = {parseValueChange("e1.k=0.5"), parseValueChange("e2.k=0.2")};

// best holds values on each parameter's scale; fromScale returns them to linear, so a best of
// about -0.301 under log10 gives about 0.5.
double estimate(const FitResult& r, const FitProblem& problem, std::size_t i) {
    return problem.fitted()[i]->fromScale(r.best[i]);
}

TEST(Recovery, NoiselessDataGiveTheTruthBackWithinFivePercent) {
    Synthetic setup({rate("e1.k", 0.1), rate("e2.k", 1)}, truth, 0);
    const FitResult r = setup.fit();
    ASSERT_EQ(r.profiles.size(), 2u);
    const double expected[] = {0.5, 0.2};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(setup.problem->fitted()[i]->id);
        // The tolerance is 5% of the truth: 0.5 ± 0.025 and 0.2 ± 0.01.
        EXPECT_NEAR(estimate(r, *setup.problem, i), expected[i], 0.05 * expected[i]);
        EXPECT_STREQ(identifiability(r.profiles[i]), "yes");
        const FitParameter& p = *setup.problem->fitted()[i];
        EXPECT_LE(p.fromScale(r.profiles[i].lower), expected[i]);
        EXPECT_GE(p.fromScale(r.profiles[i].upper), expected[i]);
    }
    EXPECT_GE(r.reachedBest, 1u);
}

// The simulators without sampling noise: the ODE's mean, and the exact
// mean over the reachable states, each fitted to data it made itself.
TEST(Recovery, SmoothSimulatorsGiveNoiselessTruthBackWithinFivePercent) {
    for (Simulated simulated : {Simulated::Ode, Simulated::Exact}) {
        SCOPED_TRACE(simulated == Simulated::Ode ? "ode" : "exact");
        Synthetic setup({rate("e1.k", 0.1), rate("e2.k", 1)}, truth, 0, simulated);
        // Bobyqa is used here, in place of the default Sbplx, for the two simulators whose means
        // have no sampling noise.
        const FitResult r = setup.fit(LocalMethod::Bobyqa);
        ASSERT_EQ(r.profiles.size(), 2u);
        const double expected[] = {0.5, 0.2};
        for (std::size_t i = 0; i < 2; ++i) {
            const FitParameter& p = *setup.problem->fitted()[i];
            SCOPED_TRACE(p.id);
            EXPECT_NEAR(estimate(r, *setup.problem, i), expected[i], 0.05 * expected[i]);
            EXPECT_STREQ(identifiability(r.profiles[i]), "yes");
            EXPECT_LE(p.fromScale(r.profiles[i].lower), expected[i]);
            EXPECT_GE(p.fromScale(r.profiles[i].upper), expected[i]);
        }
    }
}

TEST(Recovery, NoisyDataHoldTheTruthWithinTheProfileIntervals) {
    Synthetic setup({rate("e1.k", 0.1), rate("e2.k", 1)}, truth, 0.4);
    const FitResult r = setup.fit();
    ASSERT_EQ(r.profiles.size(), 2u);
    const double expected[] = {0.5, 0.2};
    for (std::size_t i = 0; i < 2; ++i) {
        const FitParameter& p = *setup.problem->fitted()[i];
        SCOPED_TRACE(p.id);
        EXPECT_STREQ(identifiability(r.profiles[i]), "yes");
        EXPECT_LT(p.fromScale(r.profiles[i].lower), expected[i]);
        EXPECT_GT(p.fromScale(r.profiles[i].upper), expected[i]);
        // Noise widens the interval beyond the noiseless fit's few percent.
        EXPECT_GT(r.profiles[i].upper - r.profiles[i].lower, 0.01);
    }
}

TEST(Recovery, AValueTheDataDoNotSeeIsNotIdentifiable) {
    // e3.k sits at index 1 between the two seen rates; U starts at 0 and no condition changes it,
    // so its profile stays open on both sides.
    Synthetic setup({rate("e1.k", 0.1), rate("e3.k", 0.3), rate("e2.k", 1)}, truth, 0);
    const FitResult r = setup.fit();
    ASSERT_EQ(r.profiles.size(), 3u);
    EXPECT_STREQ(identifiability(r.profiles[0]), "yes");
    EXPECT_STREQ(identifiability(r.profiles[1]), "no");
    EXPECT_TRUE(r.profiles[1].lowerOpen && r.profiles[1].upperOpen);
    EXPECT_STREQ(identifiability(r.profiles[2]), "yes");
}

TEST(Recovery, TheFittedNetworkIsTheOriginalWithTheFittedValuesSet) {
    Synthetic setup({rate("e1.k", 0.1), rate("e2.k", 1)}, truth, 0);
    // Arbitrary log10 values, 0.4321 and 0.1234 on the linear scale, unrelated to the truth, so
    // only the writing of values is tested.
    const std::vector<double> best = {std::log10(0.4321), std::log10(0.1234)};
    const std::string fitted = fittedNetwork(*setup.problem, best);
    ConditionModel converted("fitted.xgmml");
    buildConditionModel(converted, fitted, {}, setup.templates);
    ConditionModel set("net.xgmml");
    // The fitted file, converted, must give the same model and query texts as the original with
    // changesAt(best) applied.
    buildConditionModel(set, network, setup.problem->changesAt(best), setup.templates);
    EXPECT_EQ(converted.modelText, set.modelText);
    EXPECT_EQ(converted.queryText, set.queryText);
    // Only the two values' texts differ from the input.
    std::string expected = network;
    // "\"k\" value=\"0.1\"" is 15 characters and first matches e1's rate; after that replacement
    // the first 13-character "\"k\" value=\"1\"" is e2's, since e1's new text starts with 0 and
    // e3's is 0.3.
    expected.replace(expected.find("\"k\" value=\"0.1\""), 15, "\"k\" value=\"" + shortestText(std::pow(10, best[0])) + "\"");
    expected.replace(expected.find("\"k\" value=\"1\""), 13, "\"k\" value=\"" + shortestText(std::pow(10, best[1])) + "\"");
    EXPECT_EQ(fitted, expected);
}

TEST(Recovery, AnEvaluationThatFailsCountsAsInfiniteAndTheFitGoesOn) {
    Synthetic setup({rate("e1.k", 0.1), rate("e2.k", 1)}, truth, 0);
    setup.simulator.failEvery = 5;
    // Call 1 of the counter does not fail, so the first evaluation is finite.
    const Evaluation first = setup.problem->evaluate({0, 0}, nullptr);
    EXPECT_TRUE(std::isfinite(first.value));
    Evaluation failed;
    // At most four more calls; the loop stops at the first infinite value, which is call 5.
    for (int i = 0; i < 4 && std::isfinite(failed.value); ++i) failed = setup.problem->evaluate({0, 0}, nullptr);
    EXPECT_TRUE(std::isinf(failed.value));
    EXPECT_EQ(failed.note, "a level left its range");
    const FitResult r = setup.fit();
    EXPECT_TRUE(std::isfinite(r.bestValue));
    // The fit meets many failures, since every fifth call keeps failing, yet the same message
    // appears as a note only once.
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], "a level left its range");
    EXPECT_GT(setup.problem->counts().failures.load(), 0u);
}

}  // namespace
}  // namespace quorvel::fit
