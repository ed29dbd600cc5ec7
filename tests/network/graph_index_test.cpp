/*
 * Checks how readGraphs turns a parsed document into a Network. Each top-level element named graph
 * adds its direct node children to indexes by label and by id, appends its edge children in
 * document order, and may set "seconds per point" and "time scale factor". The fixture parses a
 * text, reads it as the program does, and binds the network's fields by reference so tests read
 * them directly. The rows fix which entries win, exact case-sensitive names, no descent into
 * nested elements, byte-ordered keys, and how a setting's text becomes a float.
 */
#include "network/network.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/attribute_lookup.h"
#include "test_support.h"

namespace quorvel::test {
namespace {

// Keys in byte order.
std::vector<std::string> keys(const NodeIndex& index) {
    // sorted() gives the entries in byte order. Copying their keys lets a vector comparison check
    // both the contents and the order.
    std::vector<std::string> result;
    for (const auto* entry : index.sorted()) result.emplace_back(entry->key);
    return result;
}

// The `id` of the node a key maps to, to tell nodes apart.
std::string idOf(const NodeIndex& index, const std::string& key) {
    // The two markers keep a missing entry apart from a node without an id in failure output.
    const auto* entry = index.find(key);
    if (!entry) return "<no entry>";
    const char* id = getAttribute("id", entry->value);
    return id ? id : "<no id>";
}

class GraphIndexTest : public ::testing::Test {
protected:
    // Parses `text` and reads its graphs, as the program does.
    void read(const std::string& text) {
        // The document is kept in the fixture because the network's entries and edges are nodes
        // inside it.
        doc_ = std::make_unique<ParsedDocument>(text);
        network_ = readGraphs(doc_->first());
    }

    std::vector<std::string> edgeIds() const {
        std::vector<std::string> result;
        for (const Node* edge : network_.edges) result.push_back(getAttribute("id", edge));
        return result;
    }

    std::unique_ptr<ParsedDocument> doc_;
    Network network_;
    // read() assigns to network_ rather than replacing the object, so these references stay bound
    // to its members across reads.
    NodeIndex& nodesByLabel = network_.nodesByLabel;
    NodeIndex& nodesById = network_.nodesById;
    std::vector<const Node*>& edges = network_.edges;
    float& secondsPerPoint = network_.secondsPerPoint;
    float& timeScaleFactor = network_.timeScaleFactor;
};

// A later node replaces an earlier one under the same key: label A maps to id 2, and id 3 maps to
// the node labelled C.
TEST_F(GraphIndexTest, laterNodeWinsForASharedLabelOrId) {
    read(R"(<graph><node label="A" id="1"/><node label="A" id="2"/>)"
         R"(<node label="B" id="3"/><node label="C" id="3"/></graph>)");
    EXPECT_EQ(idOf(nodesByLabel, "A"), "2");
    EXPECT_EQ(keys(nodesById), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(getAttribute("label", nodesById.find("3")->value), std::string("C"));
}

// Edges from every graph are appended in order. The second graph's node with label A replaces the
// first graph's node.
TEST_F(GraphIndexTest, indexesEveryGraphInDocumentOrder) {
    read(R"(<graph><edge id="e1"/><node label="A" id="1"/><edge id="e2"/></graph>)"
         R"(<graph><node label="A" id="9"/><edge id="e3"/></graph>)");
    EXPECT_EQ(edgeIds(), (std::vector<std::string>{"e1", "e2", "e3"}));
    EXPECT_EQ(idOf(nodesByLabel, "A"), "9");  // across graphs too
    EXPECT_EQ(keys(nodesById), (std::vector<std::string>{"1", "9"}));
}

// Each setting comes from the last graph that carries it. Seconds per point is 4, from the second
// graph. Time scale factor stays 3, from the first graph, because no later graph sets it. Graphs
// without entries leave both alone.
TEST_F(GraphIndexTest, lastGraphCarryingASettingDecidesIt) {
    read(R"(<graph><att name="seconds per point" value="2"/><att name="time scale factor" value="3"/></graph>)"
         R"(<graph><att name="seconds per point" value="4"/></graph>)"
         R"(<graph/><graph><node label="A"/></graph>)");
    EXPECT_EQ(secondsPerPoint, 4.0f);
    EXPECT_EQ(timeScaleFactor, 3.0f);
}

// The first entry lacks a value and is passed over, so the second entry's 5 wins over the third's
// 6.
TEST_F(GraphIndexTest, firstChildCarryingASettingWinsWithinAGraph) {
    read(R"(<graph><att name="seconds per point"/><att name="seconds per point" value="5"/>)"
         R"(<att name="seconds per point" value="6"/></graph>)");
    EXPECT_EQ(secondsPerPoint, 5.0f);
}

// Setting names are compared exactly, so "Seconds per point" and "time scale factor " count for
// nothing. The defaults of 1 and 120 remain.
TEST_F(GraphIndexTest, settingsKeepTheirInitialValuesWhenNoGraphCarriesThem) {
    read(R"(<graph><node label="A" id="1"/><att name="Seconds per point" value="7"/>)"
         R"(<att name="time scale factor " value="7"/></graph>)");
    EXPECT_EQ(secondsPerPoint, 1.0f);
    EXPECT_EQ(timeScaleFactor, 120.0f);
}

// Graph, graphs, GRAPH and a graph nested inside network are all ignored. The second read shows
// that a graph after a comment and another element is still found.
TEST_F(GraphIndexTest, onlyTopLevelElementsNamedExactlyGraphAreRead) {
    read(R"(<?xml version="1.0"?><!-- x --><Graph><node label="A"/></Graph>)"
         R"(<graphs><node label="B"/></graphs><network><graph><node label="C"/></graph></network>)"
         R"(<GRAPH><att name="seconds per point" value="9"/></GRAPH>)");
    EXPECT_TRUE(nodesByLabel.empty());
    EXPECT_TRUE(nodesById.empty());
    EXPECT_TRUE(edges.empty());
    EXPECT_EQ(secondsPerPoint, 1.0f);

    read(R"(<!-- x --><network/><graph><node label="D"/></graph>)");
    EXPECT_EQ(keys(nodesByLabel), std::vector<std::string>{"D"});
}

// Element and attribute names are case-sensitive: Node, Label, ID, iD, EDGE and Edge are all
// passed over.
TEST_F(GraphIndexTest, namesThatDifferOnlyInCaseDoNotIndex) {
    read(R"(<graph><Node label="A" id="1"/><node Label="B" ID="2" iD="3"/><EDGE id="e1"/>)"
         R"(<Edge id="e2"/><node label="C" id="4"/></graph>)");
    EXPECT_EQ(keys(nodesByLabel), std::vector<std::string>{"C"});
    EXPECT_EQ(keys(nodesById), std::vector<std::string>{"4"});
    EXPECT_TRUE(edges.empty());
}

// Only direct children of graph are read. Nodes, edges and settings nested inside a node or an
// att, even inside a nested graph, are ignored.
TEST_F(GraphIndexTest, nestedElementsAreIgnored) {
    read(R"(<graph><node label="N" id="n"><edge id="e1"/><node label="X" id="x"/></node>)"
         R"(<att><graph><node label="Y" id="y"/><att name="seconds per point" value="9"/></graph></att>)"
         R"(<att><node label="Z" id="z"/><edge id="e2"/></att></graph>)");
    EXPECT_EQ(keys(nodesByLabel), std::vector<std::string>{"N"});
    EXPECT_EQ(keys(nodesById), std::vector<std::string>{"n"});
    EXPECT_TRUE(edges.empty());
    EXPECT_EQ(secondsPerPoint, 1.0f);
}

// Keys are the values the parser delivers: references decoded, and empty or blank labels kept as
// they are. A node without a label is absent from the label index, and one without an id is absent
// from the id index.
TEST_F(GraphIndexTest, labelsAreKeyedAsTheParserDeliversThem) {
    read(R"(<graph><node label="A&amp;B"/><node label="&#x43;&#68;&lt;"/><node label=""/>)"
         R"(<node label=" a "/><node id="only-id"/><node/></graph>)");
    EXPECT_EQ(keys(nodesByLabel), (std::vector<std::string>{"", " a ", "A&B", "CD<"}));
    EXPECT_EQ(keys(nodesById), std::vector<std::string>{"only-id"});
}

// Each label attribute of a node adds that node under its own value.
TEST_F(GraphIndexTest, everyLabelAttributeOfANodeIndexesIt) {
    read(R"(<graph><node label="A" label="B" id="1"/></graph>)");
    EXPECT_EQ(idOf(nodesByLabel, "A"), "1");
    EXPECT_EQ(idOf(nodesByLabel, "B"), "1");
}

// In byte order, digits sort before uppercase letters, then '_', then lowercase letters; "10"
// comes before "2" and "A" before "AB". The label starting with byte 0xC3 sorts last, which needs
// unsigned comparison, since as a signed char that byte would sort first.
TEST_F(GraphIndexTest, keysAreOrderedAsUnsignedBytes) {
    read("<graph><node label=\"b\"/><node label=\"\xC3\xA9\"/><node label=\"a\"/><node label=\"B\"/>"
         "<node label=\"AB\"/><node label=\"A\"/><node label=\"2\"/><node label=\"10\"/>"
         "<node label=\"_\"/></graph>");
    EXPECT_EQ(keys(nodesByLabel),
              (std::vector<std::string>{"10", "2", "A", "AB", "B", "_", "a", "b", "\xC3\xA9"}));
}

TEST_F(GraphIndexTest, emptyGraphsAndNoElementsAddNothing) {
    // A null document gives an empty network. Graphs that are empty or hold only text add nothing
    // and leave the settings at 1 and 120.
    Network none = readGraphs(nullptr);
    EXPECT_TRUE(none.edges.empty() && none.nodesByLabel.empty());
    read("<graph/><graph>text only</graph>");
    EXPECT_TRUE(nodesByLabel.empty());
    EXPECT_TRUE(edges.empty());
    EXPECT_EQ(secondsPerPoint, 1.0f);
    EXPECT_EQ(timeScaleFactor, 120.0f);
}

TEST_F(GraphIndexTest, indexGraphReadsNoSettings) {
    ParsedDocument doc(R"(<graph><att name="seconds per point" value="2"/><node label="A"/><edge id="e"/></graph>)");
    // indexGraph adds the node and the edge but leaves seconds per point at 1 despite the entry; a
    // null argument adds nothing.
    indexGraph(doc.firstChild(), network_);
    indexGraph(nullptr, network_);
    EXPECT_EQ(keys(nodesByLabel), std::vector<std::string>{"A"});
    EXPECT_EQ(edges.size(), 1u);
    EXPECT_EQ(secondsPerPoint, 1.0f);
}

struct SettingCase {
    const char* what;
    const char* value;
    // For example, "0.1" is stored as the float nearest to it, which widens to
    // 0.100000001490116119384765625.
    double expected;  // the stored single-precision value, widened
};

std::ostream& operator<<(std::ostream& os, const SettingCase& c) { return os << c.what; }

class SettingConversionTest : public ::testing::TestWithParam<SettingCase> {};

// Both settings get the same text, so both conversions are checked by one row.
TEST_P(SettingConversionTest, readsTheLeadingNumberRoundedToFloat) {
    const SettingCase& c = GetParam();
    ParsedDocument doc(std::string(R"(<graph><att name="seconds per point" value=")") + c.value +
                       R"("/><att name="time scale factor" value=")" + c.value + R"("/></graph>)");
    Network network = readGraphs(doc.first());
    EXPECT_EQ(static_cast<double>(network.secondsPerPoint), c.expected) << '"' << c.value << '"';
    EXPECT_EQ(static_cast<double>(network.timeScaleFactor), c.expected) << '"' << c.value << '"';
}

const double inf = std::numeric_limits<double>::infinity();

// Only the leading number counts. Leading white space is skipped, trailing text is ignored ("2 s"
// gives 2, "1,5" gives 1), and no number at all gives 0. Hexadecimal and "inf" are accepted.
// "1e50" overflows to infinity, and "1e39" becomes infinity when narrowed to float.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingConversionTest,
    ::testing::Values(SettingCase{"half", "0.5", 0.5}, SettingCase{"number then text", "2 s", 2.0},
                      SettingCase{"no leading number", "abc", 0.0}, SettingCase{"empty", "", 0.0},
                      SettingCase{"overflow", "1e50", inf}, SettingCase{"negative overflow", "-1e50", -inf},
                      SettingCase{"beyond float range", "1e39", inf},
                      SettingCase{"tenth", "0.1", 0.100000001490116119384765625},
                      SettingCase{"leading white space", " \t\n3", 3.0},
                      SettingCase{"hexadecimal", "0x10", 16.0}, SettingCase{"negative", "-2.5", -2.5},
                      SettingCase{"zero", "0", 0.0}, SettingCase{"infinity", "inf", inf},
                      SettingCase{"decimal comma", "1,5", 1.0}),
    rowName<SettingCase>);

// NaN compares unequal to itself, so the stored value is checked with isnan rather than EXPECT_EQ.
TEST_F(GraphIndexTest, notANumberIsStoredAsRead) {
    read(R"(<graph><att name="time scale factor" value="nan"/></graph>)");
    EXPECT_TRUE(std::isnan(timeScaleFactor));
}

}  // namespace
}  // namespace quorvel::test
