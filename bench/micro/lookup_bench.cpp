// The lookups on a reaction edge and on a reactant node, parsed from the
// text the network generator writes.
#include <string>

#include <benchmark/benchmark.h>

#include "network/attribute_lookup.h"
#include "xml/xml.h"

namespace {

// A scenario "2" edge as the generator writes it: "k" is its fourth att and "_REACTANT_ACT_E2" its
// twelfth and last, followed by the graphics element.
const char edgeText[] =
    "<edge label=\"ERK 12 (activates) MEK 3\" source=\"-453\" target=\"-82\">\n"
    "    <att type=\"string\" name=\"canonicalName\" value=\"ERK 12 (activates) MEK 3\"/>\n"
    "    <att type=\"string\" name=\"interaction\" value=\"activates\"/>\n"
    "    <att type=\"string\" name=\"scenario\" value=\"2\"/>\n"
    "    <att type=\"real\" name=\"k\" value=\"0.004\"/>\n"
    "    <att type=\"integer\" name=\"increment\" value=\"1\"/>\n"
    "    <att type=\"boolean\" name=\"enabled\" value=\"true\"/>\n"
    "    <att type=\"real\" name=\"uncertainty\" value=\"5\"/>\n"
    "    <att type=\"string\" name=\"_REACTANT_E1\" value=\"ERK 12\"/>\n"
    "    <att type=\"string\" name=\"_REACTANT_E2\" value=\"Ca&amp;CaM 7\"/>\n"
    "    <att type=\"string\" name=\"output reactant\" value=\"MEK 3\"/>\n"
    "    <att type=\"boolean\" name=\"_REACTANT_ACT_E1\" value=\"true\"/>\n"
    "    <att type=\"boolean\" name=\"_REACTANT_ACT_E2\" value=\"false\"/>\n"
    "    <graphics width=\"2\" fill=\"#000000\" cy:sourceArrow=\"0\" cy:targetArrow=\"6\" "
    "cy:sourceArrowColor=\"#000000\" cy:targetArrowColor=\"#000000\" cy:edgeLabelFont=\"Default-0-10\" "
    "cy:edgeLineType=\"SOLID\" cy:curved=\"STRAIGHT_LINES\"/>\n"
    "  </edge>\n";

// A node as the generator writes it, with the four atts reactantNodeLookups asks for: first,
// third, fourth and fifth.
const char nodeText[] =
    "<node label=\"MEK 3\" id=\"-82\">\n"
    "    <att type=\"string\" name=\"canonicalName\" value=\"MEK 3\"/>\n"
    "    <att type=\"string\" name=\"moleculeType\" value=\"Kinase\"/>\n"
    "    <att type=\"integer\" name=\"initialConcentration\" value=\"15\"/>\n"
    "    <att type=\"integer\" name=\"levels\" value=\"15\"/>\n"
    "    <att type=\"real\" name=\"levels scale factor\" value=\"1.0\"/>\n"
    "    <att type=\"boolean\" name=\"enabled\" value=\"true\"/>\n"
    "    <att type=\"boolean\" name=\"plotted\" value=\"true\"/>\n"
    "    <att type=\"string\" name=\"description\" value=\"\"/>\n"
    "    <graphics type=\"ELLIPSE\" h=\"40.0\" w=\"60.0\" x=\"1234.5\" y=\"678.9\" fill=\"#ff9900\" "
    "width=\"2\" outline=\"#666666\" cy:nodeTransparency=\"1.0\" cy:nodeLabelFont=\"SansSerif.bold-0-12\" "
    "cy:borderLineType=\"solid\"/>\n"
    "  </node>\n";

// text is declared before document, so the copy is built before parsing and destroyed only after
// the document. The document is handed this writable copy rather than the read-only array.
struct Parsed {
    std::string text;
    quorvel::Document document;
    const quorvel::Node* element;

    explicit Parsed(const char* source) : text(source) {
        document.parse<0>(text.data());
        // The document's first child: the edge or node element itself.
        element = document.first_node();
    }
};

// A function-local static is parsed on the first call only and shared by every benchmark. That
// call comes before each timed loop, so parsing never counts.
const quorvel::Node* edge() {
    static Parsed parsed(edgeText);
    return parsed.element;
}

const quorvel::Node* node() {
    static Parsed parsed(nodeText);
    return parsed.element;
}

// One key: the first the loop asks for, and the last of the edge's entries.
void getAttOnEdge(benchmark::State& state, const char* key) {
    // The lookup starts at the edge's first child, the "canonicalName" att.
    const quorvel::Node* first = edge()->first_node();
    for (auto _ : state) benchmark::DoNotOptimize(quorvel::getAtt(key, first));
}
// "k" is found after four atts and "_REACTANT_ACT_E2" after all twelve, which bounds the cost by
// position.
BENCHMARK_CAPTURE(getAttOnEdge, k, "k");
BENCHMARK_CAPTURE(getAttOnEdge, _REACTANT_ACT_E2, "_REACTANT_ACT_E2");

// The graphics element comes after every att of the edge.
void getArrowTypeOnEdge(benchmark::State& state) {
    const quorvel::Node* first = edge()->first_node();
    for (auto _ : state) benchmark::DoNotOptimize(quorvel::getArrowType(first));
}
BENCHMARK(getArrowTypeOnEdge);

// Every lookup a scenario "2" reaction makes on its edge, in the loop's order.
void scenario2EdgeLookups(benchmark::State& state) {
    const quorvel::Node* element = edge();
    const quorvel::Node* first = element->first_node();
    static const char* const keys[] = {"k", "scenario", "increment", "_REACTANT_E1", "_REACTANT_E2",
                                       "output reactant", "_REACTANT_ACT_E1", "_REACTANT_ACT_E2"};
    for (auto _ : state) {
        for (const char* key : keys) benchmark::DoNotOptimize(quorvel::getAtt(key, first));
        benchmark::DoNotOptimize(quorvel::getArrowType(first));
    }
}
BENCHMARK(scenario2EdgeLookups);

// A scenario "1" or "0" reaction reads its edge's own attributes.
void sourceAndTargetAttributes(benchmark::State& state) {
    const quorvel::Node* element = edge();
    for (auto _ : state) {
        // source and target are attributes of the edge element itself, not att children, so these
        // lookups start from the element.
        benchmark::DoNotOptimize(quorvel::getAttribute("source", element));
        benchmark::DoNotOptimize(quorvel::getAttribute("target", element));
    }
}
BENCHMARK(sourceAndTargetAttributes);

// Naming a reactant and reading its levels and scale: four lookups per node.
void reactantNodeLookups(benchmark::State& state) {
    // Starts at the node's "canonicalName" att, the first of the keys asked for.
    const quorvel::Node* first = node()->first_node();
    static const char* const keys[] = {"canonicalName", "initialConcentration", "levels", "levels scale factor"};
    for (auto _ : state) {
        for (const char* key : keys) benchmark::DoNotOptimize(quorvel::getAtt(key, first));
    }
}
BENCHMARK(reactantNodeLookups);

}  // namespace
