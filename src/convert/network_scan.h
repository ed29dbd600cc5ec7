// The converter's reading of a network without a document tree: one pass
// over the loaded bytes that keeps, per node and per edge, only the texts
// the reaction loop reads. It accepts a plain subset of XML whose every
// reading it knows to match the parser's (elements, attributes, comments,
// processing instructions, text, and in text and values the predefined and
// numeric references); on anything else it declines and
// the caller parses the whole document as before, which then also places
// every diagnostic.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "base/source.h"
#include "base/stable_array.h"
#include "network/edge_entries.h"
#include "network/network.h"
#include "network/text_table.h"

namespace quorvel {

// A node's entries, in the order of nodeKeys; null when absent.
struct ScannedNode {
    const char* values[5];
};

// What the reaction loop reads of an edge; null when absent.
struct ScannedEdge {
    EdgeEntries entries;    // as readEdgeEntries finds them
    const char* arrowType;  // as getArrowType finds it
    const char* source;     // the edge's own attributes
    const char* target;
};

using ScannedNodeIndex = TextTable<const ScannedNode*, std::string_view>;

// Readings of a network that fit the subset: the same indexes, edges and
// settings readGraphs makes of the parsed document. Texts are
// zero-terminated; they point into the source's bytes or into `decoded`.
struct ScannedNetwork {
    ScannedNetwork() = default;
    ScannedNetwork(const ScannedNetwork&) = delete;
    ScannedNetwork& operator=(const ScannedNetwork&) = delete;

    ScannedNodeIndex nodesByLabel;
    ScannedNodeIndex nodesById;
    StableArray<ScannedNode> nodes;  // never move what they hold
    StableArray<ScannedEdge> edges;
    float secondsPerPoint = defaultSecondsPerPoint;
    float timeScaleFactor = defaultTimeScaleFactor;
    bool setsTime = false;
    // Values whose text differs from their bytes (a reference decoded) or
    // that cannot be ended in place (single quotes).
    std::deque<std::string> decoded;

    const ScannedNode* nodeByLabel(std::string_view label) const;
    const ScannedNode* nodeById(std::string_view id) const;
};

// Reads the loaded source into `network`. Returns false when the text
// leaves the subset; the source's bytes are then as loaded. On true, the
// bytes after each value kept in place are zero (a closing quote before);
// restoreScannedSource gives them back.
bool scanNetwork(Source& source, ScannedNetwork& network);

// The source's bytes as loaded again, after scanNetwork returned true.
void restoreScannedSource(Source& source);

}  // namespace quorvel
