// The SBML holds the model's reactions: libSBML finds no error in it, its
// kinetic laws evaluate to the model's rates as quorvel-verify evaluates
// them, and its stoichiometries are the model's increments.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "network_models.h"
#include "sbml_run.h"
#include "verify/model/evaluator.h"

namespace quorvel::test {
namespace {

struct NetworkCase {
    const char* what;
    std::vector<Species> species;
    std::vector<Reaction> reactions;
};

// Every scenario, every activity choice of scenario "2", increments of
// both signs and of 0, and inputs that are also the output.
const std::vector<NetworkCase>& networkCases() {
    static const std::vector<NetworkCase> cases = {
        {"Scenarios0And1",
         {{"A", 3, 4}, {"B", 0, 3}, {"C", 1, 4}},
         {{"1", "A", "", "B", 6.0, 1},
          {"1", "C", "", "B", 4.0, -1},
          {"0", "B", "", "C", 0.5, 2},
          {"0", "A", "", "A", 0.3, -1},
          {"0", "C", "", "C", 0.4, -1},
          {"1", "A", "", "C", 2.5, 0}}},
        {"Scenario2",
         {{"A", 2, 3}, {"B", 1, 3}, {"C", 0, 4}, {"D", 2, 3}},
         {{"2", "A", "B", "C", 8.0, 1, true, true},
          {"2", "A", "B", "C", 5.0, -1, false, false},
          {"2", "C", "D", "A", 6.0, 1, true, false},
          {"2", "D", "C", "B", 7.0, -3, false, true},
          {"2", "A", "A", "A", 0.25, -1, true, false},
          {"0", "C", "", "D", 0.6, -1},
          {"1", "A", "", "D", 9.0, 1}}},
    };
    return cases;
}

void PrintTo(const NetworkCase& c, std::ostream* os) { *os << c.what; }

const char* const examples[] = {"mapk-cascade", "p53-mdm2-feedback", "growth-factor-integration"};

std::string examplePath(const char* name) { return std::string(QUORVEL_SOURCE_DIR) + "/examples/" + name + ".xgmml"; }

void expectConsistent(const SbmlRun& run, const std::string& what) {
    std::unique_ptr<SBMLDocument> document = readSbml(run);
    ASSERT_TRUE(document->getModel()) << what;
    for (const std::string& error : consistencyErrors(*document)) ADD_FAILURE() << what << ": " << error;
}

TEST(SbmlConsistency, EveryExampleWithAndWithoutBounds) {
    for (const char* example : examples)
        for (const char* bounds : {"--with-bounds", "--without-bounds"})
            expectConsistent(runSbmlOnFile(examplePath(example), {bounds}), std::string(example) + " " + bounds);
}

TEST(SbmlConsistency, EveryNetworkOfTheTable) {
    for (const NetworkCase& c : networkCases())
        for (const char* bounds : {"--with-bounds", "--without-bounds"})
            expectConsistent(runSbmlOn(networkText(c.species, c.reactions), {bounds}),
                             std::string(c.what) + " " + bounds);
}

// Parameter and species values by id, as the laws read them.
SBMLTransforms::IdValueMap valuesOf(const ::Model& model) {
    SBMLTransforms::IdValueMap values;
    for (unsigned i = 0; i < model.getNumParameters(); ++i)
        values[model.getParameter(i)->getId()] = {model.getParameter(i)->getValue(), true};
    for (unsigned i = 0; i < model.getNumSpecies(); ++i)
        values[model.getSpecies(i)->getId()] = {model.getSpecies(i)->getInitialAmount(), true};
    return values;
}

// The SBML of a case and the model quorvel writes of it, side by side.
struct BothForms {
    std::unique_ptr<SBMLDocument> sbml;
    std::unique_ptr<verify::test::LoadedModel> model;
};

BothForms bothForms(const NetworkCase& c, const char* bounds) {
    const std::string network = networkText(c.species, c.reactions);
    return BothForms{readSbml(runSbmlOn(network, {bounds})), verify::test::loadModel(convertNetwork(network))};
}


std::string stateText(const NetworkCase& c, SBMLTransforms::IdValueMap& values) {
    std::string text;
    for (const Species& s : c.species) text += s.name + "=" + std::to_string(values[s.name].first) + " ";
    return text;
}

class SbmlRates : public ::testing::TestWithParam<NetworkCase> {};

// On sampled states, also beyond the levels (a reactant may start there),
// every law equals its process's rate; without bounds, wherever the
// model's guard holds.
TEST_P(SbmlRates, LawsAreTheModelsRatesOnSampledStates) {
    for (bool bounds : {true, false}) {
        BothForms both = bothForms(GetParam(), bounds ? "--with-bounds" : "--without-bounds");
        const ::Model& sbml = *both.sbml->getModel();
        const verify::Model& model = both.model->model;
        ASSERT_EQ(sbml.getNumReactions(), model.processes.size()) << "one reaction per process";
        verify::Evaluator evaluator(model);
        std::mt19937 random(2027);
        SBMLTransforms::IdValueMap values = valuesOf(sbml);
        for (int sample = 0; sample < 300; ++sample) {
            verify::State state = verify::initialState(model);
            for (const Species& s : GetParam().species) {
                // The model folds a level no reaction changes into its programs.
                const int v = model.find(s.name);
                if (!model.variables[static_cast<std::size_t>(v)].assigned) continue;
                // One state in five goes up to two levels beyond the bound.
                const int top = sample % 5 == 0 ? s.levels + 2 : s.levels;
                const int level = std::uniform_int_distribution<int>(0, top)(random);
                state.ints[model.variables[static_cast<std::size_t>(v)].slot] = level;
                values[s.name].first = level;
            }
            for (unsigned r = 0; r < sbml.getNumReactions(); ++r) {
                const ::Reaction* reaction = sbml.getReaction(r);
                const verify::Process& process = model.processes[r];
                ASSERT_EQ(annotationValue(*reaction, "process"), process.name) << "the model's order";
                const double law =
                    SBMLTransforms::evaluateASTNode(reaction->getKineticLaw()->getMath(), values, &sbml);
                const double rate = evaluator.real(process.locations[0].rate, state);
                const verify::Transition& firing = model.transitions[process.outgoing[0][0]];
                if (!bounds && !evaluator.holds(firing.guard, state)) continue;
                EXPECT_DOUBLE_EQ(law, rate) << reaction->getName() << (bounds ? "" : ", without bounds") << " at "
                                            << stateText(GetParam(), values);
            }
        }
    }
}

// A firing changes the output by the increment, as the stoichiometry says.
TEST_P(SbmlRates, StoichiometriesAreTheModelsIncrements) {
    BothForms both = bothForms(GetParam(), "--with-bounds");
    const ::Model& sbml = *both.sbml->getModel();
    const verify::Model& model = both.model->model;
    verify::Evaluator evaluator(model);
    const verify::State state = verify::initialState(model);
    for (unsigned r = 0; r < sbml.getNumReactions(); ++r) {
        const ::Reaction* reaction = sbml.getReaction(r);
        const verify::Transition& firing = model.transitions[model.processes[r].outgoing[0][0]];
        ASSERT_EQ(firing.assignments.size(), 1u);
        const verify::Variable& output = model.variables[firing.assignments[0].variable];
        const std::int64_t change =
            evaluator.integer(firing.assignments[0].value, state) - state.ints[output.slot];
        std::map<std::string, double> net;
        for (unsigned i = 0; i < reaction->getNumProducts(); ++i)
            net[reaction->getProduct(i)->getSpecies()] += reaction->getProduct(i)->getStoichiometry();
        for (unsigned i = 0; i < reaction->getNumReactants(); ++i)
            net[reaction->getReactant(i)->getSpecies()] -= reaction->getReactant(i)->getStoichiometry();
        if (change == 0) {
            EXPECT_TRUE(net.empty()) << reaction->getName();
        } else {
            ASSERT_EQ(net.size(), 1u) << reaction->getName();
            EXPECT_EQ(net.begin()->first, output.name) << reaction->getName();
            EXPECT_EQ(net.begin()->second, static_cast<double>(change)) << reaction->getName();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, SbmlRates, ::testing::ValuesIn(networkCases()),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quorvel::test
