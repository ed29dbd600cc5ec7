// What the SBML cannot hold stops its writing with a located error, even
// where no checker ran first; an edge without a template is left out with
// a warning naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "base/source.h"
#include "network/network.h"
#include "sbml/sbml_network.h"
#include "xml/parse.h"

namespace quorvel::test {
namespace {

// Attribute values the network is built from; each case changes one of them to something SBML
// cannot hold.
struct Values {
    const char* initial = "1";
    const char* levels = "3";
    const char* factor = "1";
    const char* k = "0.5";
    const char* inc = "1";
    const char* scenario = "0";
};

// Node A on line 2, node B (the edge's target, with `levels`) on line 3,
// the edge on line 4.
std::string network(const Values& v) {
    // Only node A takes v.initial and v.factor, and only node B takes v.levels.
    return std::string("<graph xmlns:cy=\"http://www.cytoscape.org\">\n") +
           "<node id=\"a\" label=\"A\"><att name=\"canonicalName\" value=\"A\"/><att name=\"initialConcentration\" value=\"" +
           v.initial + "\"/><att name=\"levels\" value=\"4\"/><att name=\"levels scale factor\" value=\"" + v.factor +
           "\"/></node>\n" +
           "<node id=\"b\" label=\"B\"><att name=\"canonicalName\" value=\"B\"/><att name=\"initialConcentration\" value=\"0\"/>"
           "<att name=\"levels\" value=\"" + v.levels + "\"/><att name=\"levels scale factor\" value=\"1\"/></node>\n" +
           "<edge id=\"e\" source=\"a\" target=\"b\"><att name=\"k\" value=\"" + v.k + "\"/><att name=\"scenario\" value=\"" +
           v.scenario + "\"/><att name=\"increment\" value=\"" + v.inc + "\"/><graphics cy:targetArrow=\"6\"/></edge>\n</graph>\n";
}

// Allocated on the heap and never moved, so the locations that failures and findings carry still
// point into its source text.
struct Read {
    Source source{"network.xgmml"};
    std::unique_ptr<Document> document;
    Network graph;
    Findings findings;
};

std::unique_ptr<Read> prepare(const std::string& text) {
    auto r = std::make_unique<Read>();
    r->source.assign(text.data(), text.size());
    r->document = parse(r->source);
    // The graph is built directly with no checker run, so readSbmlNetwork itself must catch each
    // bad value.
    r->graph = readGraphs(r->document->first_node());
    return r;
}

// Turns a pointer into the source text into LINE:COLUMN, or "nowhere" for a null location.
std::string place(const Source& source, const char* where) {
    if (!where) return "nowhere";
    const SourcePosition p = source.positionOf(where);
    return std::to_string(p.line) + ":" + std::to_string(p.column);
}

struct Unholdable {
    const char* what;
    Values values;
    const char* place;    // LINE:COLUMN
    const char* message;  // the failure's whole text
};

TEST(SbmlNetwork, ValuesSbmlCannotHoldAreLocatedErrors) {
    auto with = [](auto set) {
        Values v;
        set(v);
        return v;
    };
    // Value errors point at the first byte of the offending attribute value. In node B, levels'
    // value starts at column 131, and k's value in the edge starts at column 57. The rate scale
    // error, which a zero factor makes inf, points at the edge's start, 4:1.
    const std::vector<Unholdable> cases = {
        {"levels", with([](Values& v) { v.levels = "fifteen"; }), "3:131",
         "node id \"b\" label \"B\": \"levels\" \"fifteen\" is not a number, which SBML holds a reactant's levels as"},
        {"k", with([](Values& v) { v.k = "nan"; }), "4:57",
         "edge id \"e\": \"k\" \"nan\" is not a finite number, which an SBML rate constant must be"},
        {"increment", with([](Values& v) { v.inc = "1.5"; }), "4:124",
         "edge id \"e\": \"increment\" \"1.5\" is not an integer, which an SBML stoichiometry here must be"},
        {"initial level", with([](Values& v) { v.initial = "-1"; }), "2:101",
         "node id \"a\" label \"A\": \"initialConcentration\" \"-1\" is not a whole number from 0, which an initial "
         "amount of items must be"},
        {"rate scale", with([](Values& v) { v.factor = "0"; }), "4:1",
         "edge id \"e\": its rate scale is inf, which no SBML rate can hold (is a \"levels scale factor\" or a time "
         "setting 0?)"},
    };
    for (const Unholdable& c : cases) {
        // Each case gets a fresh network, so one failure cannot affect the next.
        auto r = prepare(network(c.values));
        try {
            sbml::readSbmlNetwork(r->graph, r->findings);
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const Failure& e) {
            EXPECT_EQ(e.cause(), FailureCause::Content) << c.what;
            EXPECT_EQ(place(r->source, e.where()), c.place) << c.what;
            // The whole message is compared, not just a prefix.
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
    }
}

TEST(SbmlNetwork, AnEdgeWithoutATemplateIsLeftOutWithAWarning) {
    Values v;
    v.scenario = "3";
    auto r = prepare(network(v));
    // Scenario "3" matches no template, so the edge is left out instead of failing the whole
    // network.
    const sbml::SbmlNetwork out = sbml::readSbmlNetwork(r->graph, r->findings);
    EXPECT_TRUE(out.reactions.empty());
    ASSERT_EQ(r->findings.warnings(), 1u);
    const Finding& f = *r->findings.inFileOrder()[0];
    // The warning is located at the start of the edge element.
    EXPECT_EQ(place(r->source, f.where), "4:1");
    EXPECT_EQ(f.message,
              "edge id \"e\": its \"scenario\" \"3\" is not \"0\", \"1\" or \"2\", so the model's process Reaction1 has "
              "no template; the SBML leaves the edge out");
}

}  // namespace
}  // namespace quorvel::test
