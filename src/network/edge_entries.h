// The entries of an edge that the reaction loop and the scenario bindings
// read, found in one walk over the edge's children.
#pragma once

#include "network/keys.h"
#include "xml/xml.h"

namespace quorvel {

struct EdgeEntries {
    enum Key { K, Scenario, Increment, ReactantE1, ReactantE2, OutputReactant, ActiveE1, ActiveE2, Count };

    // Each as getAtt(name of the key, first) gives it: null when absent.
    const char* values[Count];
    const char* operator[](Key key) const { return values[key]; }
};

static_assert(sizeof edgeKeys / sizeof edgeKeys[0] == EdgeEntries::Count, "a key for every entry");

// `first` is the edge's first child (may be null).
EdgeEntries readEdgeEntries(const Node* first);

}  // namespace quorvel
