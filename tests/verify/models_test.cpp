// Every model the converter writes in these tests, read by the reader and
// answered by the exact engine; and, when the model checker's parser is
// present, loaded by it with its queries (the simulation query in today's
// form): no error, no warning, fit for both engines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion_run.h"
#include "verify/answer/query_reader.h"
#include "verify/exact/reachability.h"
#include "verify_support.h"

namespace quorvel::verify::test {
namespace {

namespace fs = std::filesystem;

// Comes from a compile definition and anchors the examples directory.
const fs::path sourceDir = QUORVEL_SOURCE_DIR;

struct Converted {
    std::string model;
    std::string queries;
};

// EXPECT rather than ASSERT, so a failed conversion still hands its output on to be checked. The
// query text is taken from the converter's error stream, and the model from its standard output.
Converted convert(const std::string& network) {
    quorvel::test::ConversionRun r = quorvel::test::convertWithShippedTemplates(network);
    EXPECT_EQ(r.status, 0) << r.err;
    return {r.out, r.err};
}

// The converter writes the 4.1 series' "simulate 1 [<=T]"; today's
// checker reads "simulate [<=T]".
std::string todaysQueries(std::string queries) {
    // The search restarts from the front each time and ends because the replacement no longer
    // contains the pattern. The 12 is the length of "simulate 1 [", so "simulate 1 [<=100]"
    // becomes "simulate [<=100]".
    for (std::size_t at; (at = queries.find("simulate 1 [")) != std::string::npos;) queries.replace(at, 12, "simulate [");
    return queries;
}

// Expects one process per reaction and a simulation as the last query. Every E<> query must be
// decided, found or exhausted, within 2000000 states.
void checkModel(const Converted& c, std::size_t reactions) {
    auto loaded = loadModel(c.model);
    EXPECT_EQ(loaded->model.processes.size(), reactions);
    Source source("model.q");
    source.assign(c.queries.data(), c.queries.size());
    std::vector<Query> queries = readQueries(source, loaded->model);
    // Stops here so that back() is never called on an empty list.
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries.back().kind, QueryKind::Simulate);
    Reachability engine(loaded->model);
    for (const Query& q : queries) {
        if (q.kind != QueryKind::Reachable) continue;
        // Only reachability queries get this far, so negate is false.
        SearchResult r = engine.search(q.formula, false, 2000000, false);
        EXPECT_TRUE(r.found || r.exhausted) << q.text << ": not decided after " << r.states << " states";
    }

    // An empty path means the checker is absent, and the model is then checked by the exact engine
    // alone.
    if (utapCheck().empty()) return;
    int status = 0;
    std::string out = runUtapCheck(c.model, todaysQueries(c.queries), status, "--features");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("(0 error(s), 0 warning(s))"), std::string::npos) << out;
    EXPECT_NE(out.find("symbolic=1 stochastic=1"), std::string::npos) << out;
    EXPECT_NE(out.find(", 0 rejected"), std::string::npos) << out;
}

std::string node(const std::string& label, const std::string& id, int initial, int levels) {
    return "<node label=\"" + label + "\" id=\"" + id + "\"><att name=\"canonicalName\" value=\"" + label +
           "\"/><att name=\"initialConcentration\" value=\"" + std::to_string(initial) +
           "\"/><att name=\"levels\" value=\"" + std::to_string(levels) +
           "\"/><att name=\"levels scale factor\" value=\"1\"/></node>\n";
}

// The arrow value follows the sign of increment: 6 when it is positive, 3 for zero or negative.
// The rate k is fixed at 0.01.
std::string edge(const std::string& attributes, const std::string& children, int increment) {
    return "<edge " + attributes + "><att name=\"k\" value=\"0.01\"/><att name=\"increment\" value=\"" +
           std::to_string(increment) + "\"/>" + children + "<graphics cy:targetArrow=\"" + (increment > 0 ? "6" : "3") +
           "\"/></edge>\n";
}

std::string oneInput(const char* scenario, const char* source, const char* target, int increment) {
    return edge(std::string("source=\"") + source + "\" target=\"" + target + "\"",
                std::string("<att name=\"scenario\" value=\"") + scenario + "\"/>", increment);
}

// Always from n1 to n3 under scenario "2". The two activity flags are written as "true" or
// "false".
std::string twoInputs(const char* e1, const char* e2, const char* out, bool act1, bool act2, int increment) {
    return edge("source=\"n1\" target=\"n3\"",
                std::string("<att name=\"scenario\" value=\"2\"/><att name=\"_REACTANT_E1\" value=\"") + e1 +
                    "\"/><att name=\"_REACTANT_E2\" value=\"" + e2 + "\"/><att name=\"output reactant\" value=\"" + out +
                    "\"/><att name=\"_REACTANT_ACT_E1\" value=\"" + (act1 ? "true" : "false") +
                    "\"/><att name=\"_REACTANT_ACT_E2\" value=\"" + (act2 ? "true" : "false") + "\"/>",
                increment);
}

TEST(ConvertedModels, Examples) {
    for (const auto& entry : fs::directory_iterator(sourceDir / "examples")) {
        if (entry.path().extension() != ".xgmml") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::string expected = readFile(fs::path(entry.path()).replace_extension(".xml").string());
        std::size_t reactions = 0;
        // Each match counts one reaction. ++at moves past the match so that it is not found again;
        // an expected file holding two templates gives 2.
        for (std::size_t at = 0; (at = expected.find("<template>", at)) != std::string::npos; ++at) ++reactions;
        checkModel(convert(readFile(entry.path().string())), reactions);
    }
}

// Each scenario, each marking of a two-input reaction and each sign of
// increment, one reaction per model, over three small reactants.
TEST(ConvertedModels, EveryScenarioMarkingAndSign) {
    const std::string nodes = node("A", "n1", 2, 3) + node("B", "n2", 1, 3) + node("C", "n3", 0, 4);
    std::vector<std::string> reactions;
    // Per sign this adds two one-input reactions and four two-input ones, so there are 12 in all.
    for (int sign : {1, -1}) {
        reactions.push_back(oneInput("0", "n1", "n2", sign));
        reactions.push_back(oneInput("1", "n1", "n2", sign));
        // Bits 0 and 1 of marking give the two activity flags, so 0 to 3 covers all four
        // combinations.
        for (int marking = 0; marking < 4; ++marking) reactions.push_back(twoInputs("A", "B", "C", marking & 1, marking & 2, sign));
    }
    for (const std::string& reaction : reactions) {
        SCOPED_TRACE(reaction);
        // Each reaction on its own must give exactly one process.
        checkModel(convert("<graph>" + nodes + reaction + "</graph>"), 1);
    }
    std::string all;
    for (const std::string& reaction : reactions) all += reaction;
    SCOPED_TRACE("all reactions in one network");
    // Together they must give one process per reaction, 12 here.
    checkModel(convert("<graph>" + nodes + all + "</graph>"), reactions.size());
}

}  // namespace
}  // namespace quorvel::verify::test
