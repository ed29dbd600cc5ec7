// A stochastic simulation made from the SBML alone, a Gillespie loop over
// libSBML's evaluation of the kinetic laws, has the distribution of
// quorvel-verify's runs of the model: both against each other and against
// the chain's exact distribution. Seeds are fixed; a p-value below 0.001
// fails.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "chi_square.h"
#include "network_models.h"
#include "sbml_run.h"
#include "state_graph.h"
#include "uniformization.h"
#include "verify/stochastic/race_tables.h"
#include "verify/stochastic/random_stream.h"
#include "verify/stochastic/simulator.h"

namespace quorvel::test {
namespace {

constexpr double strictLevel = 0.001;
using Levels = std::vector<std::int32_t>;  // per species, in the SBML's order
using Counts = std::map<Levels, std::uint64_t>;

// The SBML as a chain: its species, the stoichiometry of each reaction
// (boundary species never change), and its laws read by libSBML.
class SbmlChain {
public:
    // Parameter values go into values_ once, here. Species entries are rewritten before every step
    // of run, so the laws read the current levels. The chain keeps pointers into model, so the
    // document that owns it must outlive the chain.
    explicit SbmlChain(const ::Model& model) : model_(model) {
        for (unsigned i = 0; i < model.getNumParameters(); ++i)
            values_[model.getParameter(i)->getId()] = {model.getParameter(i)->getValue(), true};
        for (unsigned i = 0; i < model.getNumSpecies(); ++i) species_.push_back(model.getSpecies(i));
        for (unsigned r = 0; r < model.getNumReactions(); ++r) {
            const ::Reaction* reaction = model.getReaction(r);
            std::vector<std::pair<std::size_t, double>> change;
            // Adds one entry for each matching non-boundary species, so a species that is both
            // reactant and product gets two entries whose sum is its net change.
            auto add = [&](const SpeciesReference* ref, double sign) {
                for (std::size_t i = 0; i < species_.size(); ++i)
                    if (species_[i]->getId() == ref->getSpecies() && !species_[i]->getBoundaryCondition())
                        change.emplace_back(i, sign * ref->getStoichiometry());
            };
            for (unsigned i = 0; i < reaction->getNumProducts(); ++i) add(reaction->getProduct(i), 1);
            for (unsigned i = 0; i < reaction->getNumReactants(); ++i) add(reaction->getReactant(i), -1);
            changes_.push_back(change);
            // Each reaction's kinetic law is read without a null check; laws_ and changes_ share
            // the reaction index.
            laws_.push_back(reaction->getKineticLaw()->getMath());
        }
    }

    std::size_t speciesCount() const { return species_.size(); }
    const std::string& speciesId(std::size_t i) const { return species_[i]->getId(); }

    // The levels at each of `times` in one run.
    std::vector<Levels> run(std::mt19937_64& random, const std::vector<double>& times) {
        Levels levels;
        // Initial amounts are truncated to integer levels.
        for (const ::Species* s : species_) levels.push_back(static_cast<std::int32_t>(s->getInitialAmount()));
        std::vector<Levels> samples;
        std::vector<double> propensity(laws_.size());
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        double now = 0;
        for (;;) {
            for (std::size_t i = 0; i < species_.size(); ++i) values_[species_[i]->getId()] = {levels[i], true};
            double total = 0;
            for (std::size_t r = 0; r < laws_.size(); ++r)
                total += propensity[r] = SBMLTransforms::evaluateASTNode(laws_[r], values_, &model_);
            // The waiting time is exponential with rate total; u lies in [0, 1), so log1p(-u)
            // stays finite. With total 0 no reaction can fire, so next is infinite and every
            // remaining sample takes the current levels. A sample time before next sees the levels
            // held until then: with times {0.5, 2.0}, now 0 and next 0.7, time 0.5 takes the
            // current levels and 2.0 waits for later jumps. The jump that crosses the last time is
            // never applied.
            const double next = total > 0 ? now - std::log1p(-unit(random)) / total : INFINITY;
            while (samples.size() < times.size() && times[samples.size()] < next) samples.push_back(levels);
            if (samples.size() == times.size()) return samples;
            double pick = unit(random) * total;
            // Subtracts propensities until pick drops below zero, and the bound makes the last
            // reaction the fallback when rounding leaves pick non-negative. With propensities {2,
            // 3} and pick 2.5, 2.5 - 2 = 0.5 stays non-negative, so r becomes 1 and the bound
            // stops there; pick 1 gives 1 - 2 < 0, so r stays 0.
            std::size_t r = 0;
            while (r + 1 < laws_.size() && (pick -= propensity[r]) >= 0) ++r;
            // Stoichiometries are doubles in SBML and are truncated here to whole level changes.
            for (const auto& [i, by] : changes_[r]) levels[i] += static_cast<std::int32_t>(by);
            now = next;
        }
    }

private:
    const ::Model& model_;
    std::vector<const ::Species*> species_;
    // For each reaction, pairs of species index and signed stoichiometry.
    std::vector<std::vector<std::pair<std::size_t, double>>> changes_;
    std::vector<const ASTNode*> laws_;
    SBMLTransforms::IdValueMap values_;
};

// quorvel-verify's runs sampled at the times, its levels in the SBML's order.
class Sampler : public stochastic::RunObserver {
public:
    // Keeps references to times and slots, so both must outlive the sampler.
    Sampler(const std::vector<double>& times, const std::vector<std::uint32_t>& slots) : times_(times), slots_(slots) {}
    // A state reported at time applies from that time on. Each sample time before it therefore
    // takes the previous state, current_, before current_ is replaced.
    bool observe(double time, const verify::State& state, std::int64_t) override {
        while (samples.size() < times_.size() && times_[samples.size()] < time) samples.push_back(current_);
        current_.clear();
        for (std::uint32_t slot : slots_) current_.push_back(state.ints[slot]);
        return false;
    }
    // Sample times after the last reported state take that state.
    void finish() {
        while (samples.size() < times_.size()) samples.push_back(current_);
    }
    std::vector<Levels> samples;

private:
    const std::vector<double>& times_;
    const std::vector<std::uint32_t>& slots_;
    Levels current_;
};

// Pearson's test that two samples come from one distribution, cells with
// fewer than 10 of both pooled.
ChiSquare homogeneity(const Counts& a, const Counts& b) {
    double na = 0, nb = 0;
    for (const auto& [k, n] : a) na += static_cast<double>(n);
    for (const auto& [k, n] : b) nb += static_cast<double>(n);
    std::map<Levels, std::pair<double, double>> cells;
    for (const auto& [k, n] : a) cells[k].first += static_cast<double>(n);
    for (const auto& [k, n] : b) cells[k].second += static_cast<double>(n);
    // pooled[0] collects every cell whose combined count is under 10; each other cell follows as
    // its own entry.
    std::vector<std::pair<double, double>> pooled{{0, 0}};
    for (const auto& [k, c] : cells) {
        if (c.first + c.second < 10) pooled[0].first += c.first, pooled[0].second += c.second;
        else pooled.push_back(c);
    }
    // An empty pooled cell would give zero expectations and a division by zero, so it is dropped
    // when nothing was pooled.
    if (pooled[0].first + pooled[0].second == 0) pooled.erase(pooled.begin());
    double statistic = 0;
    for (const auto& [oa, ob] : pooled) {
        const double total = oa + ob;
        // Expected counts split each cell's total in the ratio of the two sample sizes: with na =
        // nb = 3000 and a cell total of 100, ea = eb = 50.
        const double ea = total * na / (na + nb), eb = total * nb / (na + nb);
        statistic += (oa - ea) * (oa - ea) / ea + (ob - eb) * (ob - eb) / eb;
    }
    // Two rows of k cells give (2 - 1)(k - 1) = k - 1 degrees of freedom.
    const double degrees = static_cast<double>(pooled.size()) - 1;
    // With a single cell there is nothing to compare, so the p-value is 1.
    return ChiSquare{statistic, degrees, degrees > 0 ? chiSquareTail(statistic, degrees) : 1.0};
}

// The levels of each species at each time, over `runs` runs of the SBML's
// chain and of quorvel-verify's simulator.
struct BothRuns {
    std::vector<Counts> fromSbml, fromModel;
    std::vector<std::uint32_t> slots;  // of the SBML's species in the model's state
};

BothRuns runBoth(SbmlChain& chain, const verify::Model& model, const std::vector<double>& times,
                 std::uint64_t runs) {
    // One Counts per sample time for each side; slots is filled below.
    BothRuns both{std::vector<Counts>(times.size()), std::vector<Counts>(times.size()), {}};
    // Each SBML species id is looked up as a model variable name and the index is used directly,
    // so every species must exist in the model.
    for (std::size_t i = 0; i < chain.speciesCount(); ++i)
        both.slots.push_back(model.variables[static_cast<std::size_t>(model.find(chain.speciesId(i)))].slot);
    // Fixed seeds make the test reproducible; all SBML runs draw from this one generator in
    // sequence.
    std::mt19937_64 random(20261217);
    for (std::uint64_t run = 0; run < runs; ++run) {
        const std::vector<Levels> samples = chain.run(random, times);
        for (std::size_t t = 0; t < times.size(); ++t) ++both.fromSbml[t][samples[t]];
    }
    stochastic::RaceTables tables(model);
    stochastic::Simulator simulator(model, tables);
    for (std::uint64_t run = 0; run < runs; ++run) {
        Sampler sampler(times, both.slots);
        // Each model run gets its own stream, chosen by the run number.
        stochastic::RandomStream stream(99, 0, run);
        simulator.run(stream, times.back(), sampler);
        sampler.finish();
        for (std::size_t t = 0; t < times.size(); ++t) ++both.fromModel[t][sampler.samples[t]];
    }
    return both;
}

// The counts of one species' levels.
Counts marginal(const Counts& counts, std::size_t species) {
    Counts out;
    // Each key is a one-element Levels holding only that species' level, so the result feeds
    // homogeneity as it is.
    for (const auto& [levels, n] : counts) out[{levels[species]}] += n;
    return out;
}

TEST(SbmlRuns, GillespieOverTheLawsMatchesTheModelsRuns) {
    const std::vector<Species> species = {{"A", 3, 4}, {"B", 0, 3}, {"C", 1, 4}};
    const std::vector<Reaction> reactions = {{"1", "A", "", "B", 6.0, 1},
                                             {"1", "C", "", "B", 4.0, -1},
                                             {"0", "B", "", "C", 0.5, 2},
                                             {"0", "A", "", "A", 0.3, -1},
                                             {"0", "C", "", "C", 0.4, -1}};
    const std::vector<double> times = {0.5, 2.0, 6.0};
    const std::uint64_t runs = 3000;
    const std::string network = networkText(species, reactions);
    std::unique_ptr<SBMLDocument> document = readSbml(runSbmlOn(network));
    // The chain points into the document's model, so document must stay alive for the whole test.
    SbmlChain chain(*document->getModel());
    auto loaded = verify::test::loadModel(convertNetwork(network));
    const verify::Model& model = loaded->model;

    const BothRuns both = runBoth(chain, model, times, runs);
    const std::vector<std::uint32_t>& slots = both.slots;
    const std::vector<Counts>& fromSbml = both.fromSbml;
    const std::vector<Counts>& fromModel = both.fromModel;

    // The exact distribution over the model's states, as the SBML's levels.
    const StateGraph graph = buildStateGraph(model);
    auto exactCounts = [&](const Counts& counts, double time) {
        // The probability at time of every state in the graph, starting from state 0.
        const std::vector<double> exact = transientDistribution(graph.states.size(), graph.jumps, 0, time);
        std::vector<std::uint64_t> observed(graph.states.size());
        for (const auto& [levels, n] : counts) {
            // Starts from state 0's values, so variables with no SBML species keep them, then
            // overwrites each species' slot.
            std::vector<std::int32_t> ints = graph.states[0];
            for (std::size_t i = 0; i < slots.size(); ++i) ints[slots[i]] = levels[i];
            auto it = graph.index.find(ints);
            if (it == graph.index.end()) {
                // Such a run is reported as a failure and left out of the observed counts.
                ADD_FAILURE() << "the SBML's run reached a state the model cannot reach";
                continue;
            }
            observed[it->second] += n;
        }
        return chiSquareTest(observed, exact);
    };
    for (std::size_t t = 0; t < times.size(); ++t) {
        const ChiSquare same = homogeneity(fromSbml[t], fromModel[t]);
        EXPECT_GT(same.pValue, strictLevel) << "time " << times[t] << ": chi-square " << same.statistic << " on "
                                            << same.degrees << " degrees";
        const ChiSquare exact = exactCounts(fromSbml[t], times[t]);
        EXPECT_GT(exact.pValue, strictLevel) << "time " << times[t] << ": chi-square " << exact.statistic
                                             << " on " << exact.degrees << " degrees";
    }
    // The same tests tell the two times apart: they have power.
    EXPECT_LT(homogeneity(fromSbml[0], fromModel[1]).pValue, 1e-6);
    // Power checks: the SBML at 0.5 against the model at 2.0, and the samples at 0.5 against the
    // exact distribution at 0.75, must both fail clearly, or the tests above could pass on any
    // input.
    EXPECT_LT(exactCounts(fromSbml[0], times[0] * 1.5).pValue, 1e-6);
}

// The cascade example, too large for the exact distribution: each
// species' level at each time, the two kinds of runs against each other.
TEST(SbmlRuns, TheCascadeExampleMatchesTheModelsRunsSpeciesBySpecies) {
    const std::string path = std::string(QUORVEL_SOURCE_DIR) + "/examples/mapk-cascade.xgmml";
    std::unique_ptr<SBMLDocument> document = readSbml(runSbmlOnFile(path));
    SbmlChain chain(*document->getModel());
    // The model side is read from the example's model file rather than converted from the network.
    auto loaded = verify::test::loadModel(verify::test::readFile(std::string(QUORVEL_SOURCE_DIR) + "/examples/mapk-cascade.xml"));
    const std::vector<double> times = {40.0, 120.0};
    const BothRuns both = runBoth(chain, loaded->model, times, 1500);
    for (std::size_t t = 0; t < times.size(); ++t) {
        for (std::size_t i = 0; i < chain.speciesCount(); ++i) {
            // Compares the level counts of one species at a time rather than the joint levels.
            const ChiSquare same = homogeneity(marginal(both.fromSbml[t], i), marginal(both.fromModel[t], i));
            EXPECT_GT(same.pValue, strictLevel) << chain.speciesId(i) << " at time " << times[t] << ": chi-square "
                                                << same.statistic << " on " << same.degrees << " degrees";
        }
    }
    // ERK is still rising: the test tells the two times apart.
    std::size_t erk = 0;
    while (chain.speciesId(erk) != "ERK") ++erk;
    // Compares the SBML's ERK at 40 with the model's ERK at 120.
    EXPECT_LT(homogeneity(marginal(both.fromSbml[0], erk), marginal(both.fromModel[1], erk)).pValue, 1e-6);
}

}  // namespace
}  // namespace quorvel::test
