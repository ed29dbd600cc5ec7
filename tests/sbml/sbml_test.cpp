// The SBML holds the model's reactions: libSBML finds no error in it, its
// kinetic laws evaluate to the model's rates as quorvel-verify evaluates
// them, and its stoichiometries are the model's increments.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <tuple>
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

TEST(SbmlConsistency, EveryExampleWithAndWithoutBoundsInModelAndRealTime) {
    for (const char* example : examples)
        for (const char* bounds : {"--with-bounds", "--without-bounds"})
            for (const char* time : {"model", "real"})
                expectConsistent(runSbmlOnFile(examplePath(example), {bounds, "--time-unit", time}),
                                 std::string(example) + " " + bounds + " --time-unit " + time);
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

// libSBML's infix text of a formula, which the caller frees.
std::string formulaText(const ASTNode* math) {
    std::unique_ptr<char, decltype(&std::free)> text(SBML_formulaToL3String(math), &std::free);
    return text.get();
}

// Ids, names, initial amounts, boundaries and the ids kept in the
// annotations, on a network whose two nodes share one model name and
// whose edge ids are not SBML ids.
TEST(SbmlMapping, SpeciesParametersAndReactionsKeepTheNetworksNamesAndIds) {
    const std::string network = R"xml(<graph xmlns:cy="http://www.cytoscape.org">
  <node id="n1" label="TNF alpha"><att name="canonicalName" value="TNF-a"/><att name="initialConcentration" value="2"/><att name="levels" value="5"/><att name="levels scale factor" value="1"/></node>
  <node id="n2" label="TNF (2)"><att name="canonicalName" value="TNF a"/><att name="initialConcentration" value="3"/><att name="levels" value="7"/><att name="levels scale factor" value="1"/></node>
  <node id="x" label="X"><att name="canonicalName" value="Xa"/><att name="initialConcentration" value="0"/><att name="levels" value="4"/><att name="levels scale factor" value="1"/></node>
  <node id="y" label="Y"><att name="canonicalName" value="Yb"/><att name="initialConcentration" value="1"/><att name="levels" value="3"/><att name="levels scale factor" value="1"/></node>
  <edge id="-1" source="n1" target="x"><att name="k" value="1"/><att name="scenario" value="0"/><att name="increment" value="1"/><graphics cy:targetArrow="6"/></edge>
  <edge id="12" source="x" target="n2"><att name="k" value="2"/><att name="scenario" value="1"/><att name="increment" value="1"/><graphics cy:targetArrow="6"/></edge>
  <edge id="12" source="y" target="n1"><att name="k" value="3"/><att name="scenario" value="0"/><att name="increment" value="-1"/><graphics cy:targetArrow="15"/></edge>
</graph>
)xml";
    std::unique_ptr<SBMLDocument> document = readSbml(runSbmlOn(network));
    const ::Model& m = *document->getModel();

    struct Expected {
        const char* id;
        const char* name;
        double initial;
        bool boundary;
        std::vector<std::string> nodes;
    };
    // In the model's declaration order; the last node to name a reactant
    // gives its initial level and label, as in the model.
    const std::vector<Expected> species = {
        {"TNF_a", "TNF alpha", 2, false, {"n1", "n2"}}, {"Xa", "X", 0, false, {"x"}}, {"Yb", "Y", 1, true, {"y"}}};
    ASSERT_EQ(m.getNumSpecies(), species.size());
    for (unsigned i = 0; i < species.size(); ++i) {
        const ::Species& s = *m.getSpecies(i);
        EXPECT_EQ(s.getId(), species[i].id);
        EXPECT_EQ(s.getName(), species[i].name);
        EXPECT_EQ(s.getInitialAmount(), species[i].initial) << s.getId();
        EXPECT_EQ(s.getBoundaryCondition(), species[i].boundary) << s.getId();
        EXPECT_TRUE(s.getHasOnlySubstanceUnits()) << s.getId();
        std::vector<std::string> nodes;
        const XMLNode& source = const_cast<::Species&>(s).getAnnotation()->getChild(0);
        for (unsigned c = 0; c < source.getNumChildren(); ++c) nodes.push_back(source.getChild(c).getAttrValue("id"));
        EXPECT_EQ(nodes, species[i].nodes) << s.getId();
    }

    // One levels parameter per node whose levels a law reads, in the order
    // the reactions read them.
    const std::vector<std::tuple<const char*, double, const char*>> levels = {
        {"L_Xa", 4, "x"}, {"L_TNF_a", 7, "n2"}, {"L_TNF_a_2", 5, "n1"}};
    for (const auto& [id, value, node] : levels) {
        const Parameter* p = m.getParameter(id);
        ASSERT_TRUE(p) << id;
        EXPECT_EQ(p->getValue(), value) << id;
        EXPECT_EQ(annotationValue(*p, "node"), node) << id;
    }

    const std::vector<std::tuple<const char*, const char*, const char*>> reactions = {
        {"edge_1", "-1", "Reaction1: active TNF_a changes Xa by 1, k = 1, rate scale 0.5"},
        {"edge_12", "12", "Reaction2: active Xa and inactive TNF_a change TNF_a by 1, k = 2, rate scale 0.0333333"},
        {"edge_12_2", "12", "Reaction3: active Yb changes TNF_a by -1, k = 3, rate scale 0.5"}};
    ASSERT_EQ(m.getNumReactions(), reactions.size());
    for (unsigned i = 0; i < reactions.size(); ++i) {
        const auto& [id, edge, name] = reactions[i];
        const ::Reaction& r = *m.getReaction(i);
        EXPECT_EQ(r.getId(), id);
        EXPECT_EQ(r.getName(), name);
        EXPECT_EQ(annotationValue(r, "edge"), edge) << id;
        EXPECT_EQ(annotationValue(r, "process"), "Reaction" + std::to_string(i + 1)) << id;
        EXPECT_EQ(annotationValue(*m.getParameter(std::string("k_") + id), "edge"), edge) << id;
    }
    // The inactive TNF_a of Reaction2 is counted by node n2's levels, and
    // TNF_a leaves 0..5 (node n1) in Reaction3's bounds.
    EXPECT_EQ(formulaText(m.getReaction(1)->getKineticLaw()->getMath()),
              std::string("piecewise(k_edge_12 * scale_edge_12 * Xa * (L_TNF_a - TNF_a), (((Xa > 0 item) && (TNF_a < "
                          "L_TNF_a)) && ((TNF_a + 1 item) >= 0 item)) && ((TNF_a + 1 item) <= L_TNF_a), 0 "
                          "item_per_model_time)"));
}

// The model time unit: dimensionless by default; with --time-unit real,
// 60 / ("seconds per point" x "time scale factor") seconds, in every unit
// that holds it.
TEST(SbmlUnits, TheModelTimeUnitIsStatedInSecondsWhenAskedFor) {
    NetworkCase c = networkCases()[0];
    std::string network = networkText(c.species, c.reactions);
    const std::string settings = R"(<att name="seconds per point" value="2"/><att name="time scale factor" value="7.5"/>)";
    network.insert(network.find('\n') + 1, settings + "\n");
    for (bool real : {false, true}) {
        std::unique_ptr<SBMLDocument> document =
            readSbml(runSbmlOn(network, {"--time-unit", real ? "real" : "model"}));
        const ::Model& m = *document->getModel();
        EXPECT_EQ(m.getTimeUnits(), "model_time");
        for (const char* id : {"model_time", "per_model_time", "item_per_model_time"}) {
            const UnitDefinition* d = m.getUnitDefinition(id);
            ASSERT_TRUE(d) << id;
            const ::Unit* time = nullptr;
            for (unsigned i = 0; i < d->getNumUnits(); ++i)
                if (!d->getUnit(i)->isItem()) time = d->getUnit(i);
            if (!real) {
                EXPECT_TRUE(!time || time->isDimensionless()) << id;
                continue;
            }
            ASSERT_TRUE(time && time->isSecond()) << id;
            EXPECT_DOUBLE_EQ(time->getMultiplier(), 4.0) << id;  // 60 / (2 x 7.5)
            EXPECT_EQ(time->getExponent(), std::string(id) == "model_time" ? 1 : -1) << id;
        }
        for (const std::string& error : consistencyErrors(*document)) ADD_FAILURE() << error;
    }
    // A network that sets neither setting has no real unit: a request for
    // one is an error, not a guess.
    const SbmlRun unset = runSbmlOn(networkText(c.species, c.reactions), {"--time-unit", "real"});
    EXPECT_EQ(unset.status, 4);
    EXPECT_TRUE(unset.out.empty());
    EXPECT_NE(unset.err.find("--time-unit real: the network's graphs set neither"), std::string::npos) << unset.err;
}

}  // namespace
}  // namespace quorvel::test
