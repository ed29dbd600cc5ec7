#include "check/editor_release.h"

#include <cstring>

#include "base/printable.h"
#include "check/numbers.h"
#include "network/attribute_lookup.h"

namespace quorvel::check {
namespace {

const Node* firstGraphics(const Node* edge) {
    for (const Node* child = edge->first_node(); child; child = child->next_sibling())
        if (isElement(child) && hasName(child, "graphics")) return child;
    return nullptr;
}

// The 3.x arrow shape sits in an entry inside the edge's graphics.
const char* arrowShape(const Node* edge) {
    const Node* graphics = firstGraphics(edge);
    return graphics ? getAtt("EDGE_TARGET_ARROW_SHAPE", graphics->first_node()) : nullptr;
}

const char* arrowFor(std::string_view shape) {
    if (shape == "ARROW" || shape == "DELTA") return "6 (an activation)";
    if (shape == "T") return "15 (an inhibition)";
    return nullptr;
}

// The converter reads the arrow of an edge only when its "k" reads as
// other than 0; quorvel-import gives the others none.
bool arrowRead(const Node* edge) {
    const char* k = getAtt("k", edge->first_node());
    return !k || readNumber(k).value != 0.0;
}

bool isNodeWithoutName(const Node* node) {
    const Node* first = node->first_node();
    return !getAtt("canonicalName", first) && !getAtt("moleculeType", first) && getAtt("name", first);
}

}  // namespace

std::string nameHint(const Node* node) {
    const char* name = getAtt("name", node->first_node());
    if (!name) return {};
    return std::string("it has the editor's 3.x \"name\" entry \"") + printable(name) +
           "\": add an entry \"canonicalName\" with that value, or run quorvel-import on the file";
}

std::string arrowHint(const Node* edge) {
    const char* shape = arrowShape(edge);
    if (!shape) return {};
    std::string text = std::string("its graphics hold the editor's 3.x EDGE_TARGET_ARROW_SHAPE \"") +
                       printable(shape) + "\": ";
    if (const char* arrow = arrowFor(shape))
        text += std::string("add cy:targetArrow=\"") + std::string(arrow, std::strchr(arrow, ' ')) + "\"" +
                std::strchr(arrow, ' ') + " to that graphics element,";
    else
        text += "add cy:targetArrow to that graphics element (6 for an activation, anything else for none),";
    return text + " or run quorvel-import on the file";
}

void checkEditorRelease(const Node* firstTop, Findings& findings) {
    const Node* graph = nullptr;
    const char* version = nullptr;
    std::size_t unnamed = 0, shapes = 0;
    for (const Node* top = firstTop; top; top = top->next_sibling()) {
        if (!isElement(top) || !hasName(top, "graph")) continue;
        if (!graph) graph = top;
        const char* v = getAttribute("cy:documentVersion", top);
        if (v && v[0] == '3' && !version) version = v;
        for (const Node* child = top->first_node(); child; child = child->next_sibling()) {
            if (!isElement(child)) continue;
            if (hasName(child, "node") && isNodeWithoutName(child)) ++unnamed;
            if (hasName(child, "edge") && !getArrowType(child->first_node()) && arrowShape(child) && arrowRead(child))
                ++shapes;
        }
    }
    // A file quorvel-import has brought over keeps its 3.x version, and
    // needs importing no more.
    if (!graph || (unnamed == 0 && shapes == 0)) return;
    std::string why;
    if (version) why = std::string("cy:documentVersion \"") + printable(version) + "\"";
    auto add = [&](std::size_t n, const char* what) {
        if (n == 0) return;
        if (!why.empty()) why += ", ";
        why += std::to_string(n) + what;
    };
    add(unnamed, unnamed == 1 ? " node named only by \"name\"" : " nodes named only by \"name\"");
    add(shapes, shapes == 1 ? " edge with EDGE_TARGET_ARROW_SHAPE and no cy:targetArrow"
                            : " edges with EDGE_TARGET_ARROW_SHAPE and no cy:targetArrow");
    findings
        .warning(startOf(graph), graph,
                 "this network looks saved by the editor's 3.x release (" + why +
                     "): the converter reads node names from \"canonicalName\" and arrows from cy:targetArrow")
        .note(nullptr, "run quorvel-import on the file to add them: quorvel-import IN.xgmml > OUT.xgmml");
}

}  // namespace quorvel::check
