// The reaction loop without templates tells of the very reactions the
// model holds: the same numbers, in the same order, each described as its
// template's comment describes it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "conversion_run.h"
#include "convert/conversion.h"
#include "convert/instantiate_model.h"
#include "xml/parse.h"

namespace quorvel::test {
namespace {

// Listener that turns each reaction record into the line its template's comment holds, and counts
// the edges recordReactions drops.
class Descriptions : public ReactionListener {
public:
    void reaction(const ReactionRecord& r) override {
        // A record with an Unknown scenario has no template to describe, so it gets its process
        // name and a fixed phrase instead of describeReaction's text.
        lines.push_back(r.scenario == Scenario::Unknown ? *r.processName + " has no template" : describeReaction(r));
    }
    void dropped(const Node*) override { ++droppedEdges; }
    std::vector<std::string> lines;
    int droppedEdges = 0;
};

std::string readFile(const std::string& path) {
    // Binary mode keeps the file's bytes unchanged.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first comment line of every process the model holds, and the
// processes without a template as the listener names them.
std::vector<std::string> modelComments(const std::string& model) {
    std::vector<std::string> lines;
    // Captures what follows "// " up to the end of the line in each declaration that starts with
    // "ReactionN:", in file order. The regex is static, so it is compiled once.
    static const std::regex comment(R"(<declaration>// (Reaction[0-9]+: [^\n]*))");
    for (auto it = std::sregex_iterator(model.begin(), model.end(), comment); it != std::sregex_iterator(); ++it)
        lines.push_back((*it)[1]);
    return lines;
}

TEST(ReactionRecords, AreTheModelsReactionsInItsOrderAndWords) {
    const std::string root = QUORVEL_SOURCE_DIR;
    for (const char* name : {"mapk-cascade", "p53-mdm2-feedback", "growth-factor-integration"}) {
        const std::string network = readFile(root + "/examples/" + name + ".xgmml");
        ShippedTemplatesDirectory here;
        // The full conversion, run with the shipped templates present, gives the model text the
        // records are compared with.
        const ConversionRun run = convertHere(network);
        ASSERT_EQ(run.status, 0) << run.err;

        Conversion c("network.xgmml");
        c.source.load();
        c.document = parse(c.source);
        // The network is built again through the same parse and readGraphs steps, to feed
        // recordReactions directly.
        c.network = readGraphs(c.document->first_node());
        Descriptions told;
        recordReactions(c.network, c.model, told);

        ASSERT_FALSE(told.lines.empty()) << name;
        EXPECT_EQ(told.lines, modelComments(run.out)) << name;
        // Each edge is either reported as a reaction or dropped, none lost and none counted twice.
        EXPECT_EQ(c.network.edges.size(), told.lines.size() + static_cast<std::size_t>(told.droppedEdges)) << name;
    }
}

// Every template's words: both inputs' activity marks, scenario "1" both
// ways, scenario "0", and an edge dropped for its k.
TEST(ReactionRecords, EveryScenarioAndMark) {
    // Two reactants with different levels and scale factors, so each description has distinct
    // numbers to carry.
    const std::string network = R"(<graph xmlns:cy="http://www.cytoscape.org">
  <node id="a" label="A"><att name="canonicalName" value="A"/><att name="initialConcentration" value="1"/><att name="levels" value="4"/><att name="levels scale factor" value="1"/></node>
  <node id="b" label="B"><att name="canonicalName" value="B-1"/><att name="initialConcentration" value="0"/><att name="levels" value="3"/><att name="levels scale factor" value="2"/></node>
)" + [] {
        // Builds four scenario "2" edges, one for each pair of activity marks, splitting each
        // marks string into the E1 and E2 values.
        std::string edges;
        for (const char* marks : {"true true", "true false", "false true", "false false"}) {
            std::istringstream in(marks);
            std::string m1, m2;
            in >> m1 >> m2;
            edges += R"(  <edge id="x" source="a" target="b"><att name="k" value="2.5"/><att name="scenario" value="2"/><att name="increment" value="-1"/><att name="_REACTANT_E1" value="A"/><att name="_REACTANT_E2" value="B"/><att name="output reactant" value="B"/><att name="_REACTANT_ACT_E1" value=")" +
                     m1 + R"("/><att name="_REACTANT_ACT_E2" value=")" + m2 + R"("/><graphics cy:targetArrow="15"/></edge>
)";
        }
        return edges;
    }() + R"(  <edge id="act" source="a" target="b"><att name="k" value="1"/><att name="scenario" value="1"/><att name="increment" value="2"/><graphics cy:targetArrow="6"/></edge>
  <edge id="inh" source="b" target="a"><att name="k" value="1"/><att name="scenario" value="1"/><att name="increment" value="-1"/><graphics cy:targetArrow="15"/></edge>
  <edge id="off" source="b" target="a"><att name="k" value="0.0"/><att name="scenario" value="1"/><att name="increment" value="-1"/><graphics cy:targetArrow="15"/></edge>
  <edge id="zero" source="a" target="b"><att name="k" value="3e-2"/><att name="scenario" value="0"/><att name="increment" value="0"/><graphics cy:targetArrow="15"/></edge>
</graph>
)";
    ShippedTemplatesDirectory here;
    const ConversionRun run = convertHere(network);
    ASSERT_EQ(run.status, 0) << run.err;
    Conversion c("network.xgmml");
    c.source.load();
    c.document = parse(c.source);
    c.network = readGraphs(c.document->first_node());
    Descriptions told;
    recordReactions(c.network, c.model, told);
    EXPECT_EQ(told.lines, modelComments(run.out));
    // Four scenario "2" edges plus act, inh and zero make 7 reactions; off, with k 0.0, is the one
    // dropped.
    EXPECT_EQ(told.lines.size(), 7u);
    EXPECT_EQ(told.droppedEdges, 1);
}

}  // namespace
}  // namespace quorvel::test
