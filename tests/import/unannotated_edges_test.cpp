/*
 * Checks how edges without reaction values are found and reported. isUnannotated decides for one
 * edge. reportUnannotated gathers all such edges into one finding: a warning, or, when skipping is
 * asked for, a note plus one edit per edge that gives it a "k" of 0. The edits are checked by
 * splicing them into the original text.
 */
#include "import/unannotated_edges.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loaded_document.h"

namespace quorvel {
namespace {

// The graph's edges, in document order.
std::vector<const Node*> edgesOf(const test::LoadedDocument& document) {
    // Starts at the first edge found depth first and walks its siblings, keeping only elements. It
    // therefore finds only edges that are siblings of the first one.
    std::vector<const Node*> edges;
    for (const Node* e = document.find("edge"); e; e = e->next_sibling())
        if (isElement(e)) edges.push_back(e);
    return edges;
}

TEST(UnannotatedEdges, AnyOneReactionValueMakesAnEdgeAReaction) {
    struct Case {
        const char* edge;
        bool unannotated;
    };
    // Any own entry named k, scenario or increment makes an edge a reaction, whatever its value, 0
    // included. Other entries, and entries nested inside graphics, do not count.
    const Case cases[] = {
        {"<edge id=\"1\"/>", true},
        {"<edge id=\"1\"><att name=\"interaction\" value=\"pp\"/><graphics/></edge>", true},
        // The converter reads only the edge's own entries, not those in its graphics.
        {"<edge id=\"1\"><graphics><att name=\"k\" value=\"1\"/></graphics></edge>", true},
        {"<edge id=\"1\"><att name=\"k\" value=\"0\"/></edge>", false},
        {"<edge id=\"1\"><att name=\"scenario\" value=\"0\"/></edge>", false},
        {"<edge id=\"1\"><att name=\"increment\" value=\"1\"/></edge>", false},
    };
    for (const Case& c : cases) {
        test::LoadedDocument document(std::string("<graph>") + c.edge + "</graph>");
        EXPECT_EQ(isUnannotated(document.find("edge")), c.unannotated) << c.edge;
    }
}

TEST(UnannotatedEdges, OneFindingForAllAndWithSkipAZeroRateForEach) {
    const std::string text =
        "<graph>"
        "<edge id=\"a\"><att name=\"interaction\" value=\"pp\" type=\"string\" cy:type=\"String\"/></edge>"
        "<edge label=\"B (pd) C\"/>"
        "</graph>";
    test::LoadedDocument document(text);
    const std::vector<const Node*> edges = edgesOf(document);

    ImportReport warned;
    std::vector<Edit> none;
    // Without skipping, no edits are made and a single warning is placed at the first edge. It
    // names each edge by its id or, if it has none, by its label. Only the part before the first
    // ';' is compared here.
    reportUnannotated(document.text(), edges, false, none, warned);
    EXPECT_TRUE(none.empty());
    ASSERT_EQ(warned.findings.inFileOrder().size(), 1u);
    const Finding& warning = *warned.findings.inFileOrder().front();
    EXPECT_EQ(warning.severity, Severity::Warning);
    EXPECT_EQ(warning.where, startOf(edges[0]));
    EXPECT_EQ(warning.message.substr(0, warning.message.find(';')),
              "2 edges carry no reaction values (no \"k\", \"scenario\" or \"increment\" entry): ids \"a\", "
              "label \"B (pd) C\"");

    ImportReport skipped;
    std::vector<Edit> edits;
    // With skipping, both edges are counted as skipped and the warning turns into a note. The new
    // "k" becomes each edge's first child, and an empty-element edge is opened into a start tag
    // and an end tag to hold it.
    reportUnannotated(document.text(), edges, true, edits, skipped);
    EXPECT_EQ(skipped.unannotatedSkipped, 2u);
    EXPECT_EQ(skipped.warnings(), 0u);
    ASSERT_EQ(skipped.findings.inFileOrder().size(), 1u);
    EXPECT_EQ(skipped.findings.inFileOrder().front()->severity, Severity::Note);
    // Typed entries get a typed "k"; an edge without entries a plain one.
    EXPECT_EQ(splice(document.original(), 0, document.original().size(), edits),
              "<graph>"
              "<edge id=\"a\"><att name=\"k\" value=\"0\" type=\"real\" cy:type=\"Double\"/>"
              "<att name=\"interaction\" value=\"pp\" type=\"string\" cy:type=\"String\"/></edge>"
              "<edge label=\"B (pd) C\"><att name=\"k\" value=\"0\" type=\"real\"/></edge>"
              "</graph>");
}

// With a count of 1 the wording is singular ("edge carries", "id"). The whole message is compared,
// including the advice after the ';'.
TEST(UnannotatedEdges, OneEdgeIsSpokenOfInTheSingular) {
    test::LoadedDocument document("<graph><edge id=\"e\"/></graph>");
    ImportReport report;
    std::vector<Edit> edits;
    reportUnannotated(document.text(), edgesOf(document), false, edits, report);
    ASSERT_EQ(report.warnings(), 1u);
    EXPECT_EQ(report.findings.inFileOrder().front()->message,
              "1 edge carries no reaction values (no \"k\", \"scenario\" or \"increment\" entry): id \"e\"; it is "
              "not a reaction, and the converter stops at it (no \"k\" entry): fill in its reaction columns, or "
              "import with --skip-unannotated to give it a \"k\" of 0, which the converter skips");
}

}  // namespace
}  // namespace quorvel
