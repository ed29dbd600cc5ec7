#include "check/editor_release.h"

#include "base/printable.h"
#include "network/editor_release.h"
#include "network/arrow_shapes.h"
#include "network/reaction_rules.h"
#include "network/attribute_lookup.h"

namespace quorvel::check {
namespace {

// The 3.x arrow shape sits in an entry inside the edge's graphics.
const char* arrowShape(const Node* edge) {
    const Node* graphics = firstGraphics(edge->first_node());
    return graphics ? getAtt("EDGE_TARGET_ARROW_SHAPE", graphics->first_node()) : nullptr;
}

// The 3.x "name" of a node named by nothing else, which quorvel-import
// turns into its "canonicalName"; null when there is none to take.
const char* editorName(const Node* node) {
    const Node* first = node->first_node();
    if (getAtt("canonicalName", first) || getAtt("moleculeType", first)) return nullptr;
    const char* name = getAtt("name", first);
    return name && *name ? name : nullptr;
}

// Whether quorvel-import would give the edge a cy:targetArrow: from a
// shape it knows the number of, or else from the edge's increment.
bool importGivesArrow(const Node* edge, const char* shape) {
    return arrowNumber(shape) || getAtt("increment", edge->first_node());
}

// The converter reads the arrow of an edge only when its "k" reads as
// other than 0; quorvel-import gives the others none.
bool arrowRead(const Node* edge) {
    const char* k = getAtt("k", edge->first_node());
    return !k || !dropsReaction(k);
}

const char* arrowMeaning(const char* number) {
    if (sameText(number, "6")) return " (an activation)";
    if (sameText(number, "15")) return " (an inhibition)";
    return " (no activation)";
}

}  // namespace

std::string nameHint(const Node* node) {
    const char* name = editorName(node);
    if (!name) return {};
    return std::string("it has the editor's 3.x \"name\" entry \"") + printable(name) +
           "\": add an entry \"canonicalName\" with that value, or run quorvel-import on the file";
}

std::string arrowHint(const Node* edge) {
    const char* shape = arrowShape(edge);
    if (!shape) return {};
    std::string text = std::string("its graphics hold the editor's 3.x EDGE_TARGET_ARROW_SHAPE \"") +
                       printable(shape) + "\": ";
    if (const char* number = arrowNumber(shape))
        text += std::string("add cy:targetArrow=\"") + number + "\"" + arrowMeaning(number) +
                " to that graphics element";
    else
        text += "add cy:targetArrow to that graphics element (6 for an activation, anything else for none)";
    // Without a number or an increment quorvel-import has nothing to go by.
    return importGivesArrow(edge, shape) ? text + ", or run quorvel-import on the file" : text;
}

void checkEditorRelease(const Node* firstTop, Findings& findings) {
    const Node* graph = nullptr;
    const char* version = editor3Version(firstTop);
    std::size_t unnamed = 0, shapes = 0;
    for (const Node* top = firstTop; top; top = top->next_sibling()) {
        if (!isElement(top) || !hasName(top, "graph")) continue;
        if (!graph) graph = top;
        for (const Node* child = top->first_node(); child; child = child->next_sibling()) {
            if (!isElement(child)) continue;
            if (hasName(child, "node") && editorName(child)) ++unnamed;
            if (hasName(child, "edge") && !getArrowType(child->first_node()) && arrowRead(child)) {
                const char* shape = arrowShape(child);
                if (shape && importGivesArrow(child, shape)) ++shapes;
            }
        }
    }
    // The version alone stays on a file quorvel-import has already mended;
    // advise it only where it would change something.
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
