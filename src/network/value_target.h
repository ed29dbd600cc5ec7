// Where a named value lives in a parsed network: the element a name
// chooses (a node by label, an edge by id or label, the graph) and the
// entry that holds its text, found as the converter finds it.
#pragma once

#include "network/value_change.h"
#include "xml/xml.h"

namespace quorvel {

struct ValueTarget {
    const Node* element = nullptr;  // the node, the edge, or the top-level graph
    // The entry the converter reads the value from, and its `value`
    // attribute; both null for a graph setting no graph sets (it then
    // has the default, and a change adds the entry to the last graph).
    Node* entry = nullptr;
    Attribute* value = nullptr;
};

// Resolves `name` among the top-level elements from `first`, as readGraphs
// walks them. Throws Failure (Content) when the name matches no element (with
// the nearest names: "did you mean"), matches two (naming both), or the
// element lacks the entry.
ValueTarget findValue(const ValueName& name, const Node* first);

// Whether the edge found can take the change's value as the converter
// reads the two together: an increment must fit the edge's arrow (an
// activation raises its output, every other edge does not), and a
// scenario's reactants must be named by the edge (scenario "2" by its
// "_REACTANT_E1", "_REACTANT_E2" and "output reactant" entries). Neither
// can a change alter. Throws Failure (Content) at the edge; other fields
// need nothing of their element.
void checkEdgeValue(const ValueChange& change, const ValueTarget& target);

}  // namespace quorvel
