// The entries of an edge that the reaction loop and the scenario bindings
// read, found in one walk over the edge's children.
#pragma once

#include "xml/xml.h"

namespace quorvel {

struct EdgeEntries {
    enum Key { K, Scenario, Increment, ReactantE1, ReactantE2, OutputReactant, ActiveE1, ActiveE2, Count };

    // Each as getAtt(name of the key, first) gives it: null when absent.
    const char* values[Count];
    const char* operator[](Key key) const { return values[key]; }
};

// The key of each entry, in the order of EdgeEntries::Key.
inline constexpr const char* edgeEntryKeys[EdgeEntries::Count] = {
    "k", "scenario", "increment", "_REACTANT_E1", "_REACTANT_E2", "output reactant", "_REACTANT_ACT_E1",
    "_REACTANT_ACT_E2"};

// `first` is the edge's first child (may be null).
EdgeEntries readEdgeEntries(const Node* first);

}  // namespace quorvel
