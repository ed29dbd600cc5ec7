// The network as read from a parsed XGMML document: its nodes by label and
// by id, its edges in document order and its two time settings. One run
// reads it once, then only looks things up; it points into the document,
// which must outlive it.
#pragma once

#include <string_view>
#include <vector>

#include "network/text_table.h"
#include "xml/xml.h"

namespace quorvel {

// Keys point into the document. A later node with the same key replaces
// the earlier one.
using NodeIndex = TextTable<const Node*, std::string_view>;

// The settings of a network whose graphs set none.
constexpr float defaultSecondsPerPoint = 1.0f;
constexpr float defaultTimeScaleFactor = 120.0f;

struct Network {
    NodeIndex nodesByLabel;
    NodeIndex nodesById;
    std::vector<const Node*> edges;
    float secondsPerPoint = defaultSecondsPerPoint;  // "seconds per point" of the last graph that sets it
    float timeScaleFactor = defaultTimeScaleFactor;  // "time scale factor" of the last graph that sets it
    bool setsTime = false;                           // some graph sets one of the two

    // The node a label (or an id) names, or null.
    const Node* nodeByLabel(std::string_view label) const;
    const Node* nodeById(std::string_view id) const;
};

// Walks the top-level elements from `first` (may be null) and indexes every
// one named `graph`; the last graph carrying a setting decides it.
Network readGraphs(const Node* first);

// Indexes the `node` and `edge` children among `first` and its siblings.
void indexGraph(const Node* first, Network& network);

}  // namespace quorvel
