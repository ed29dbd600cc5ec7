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
#include <vector>

#include "base/page_region.h"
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

// The edges in document order, in chunks of a huge page each, which the
// reaction loop gives back to the system as it passes them: their records
// are then never all held beside the model it makes of them.
class ScannedEdges {
public:
    ScannedEdge& emplace_back();
    std::size_t size() const { return size_; }
    // An edge not released yet.
    const ScannedEdge& operator[](std::size_t i) const {
        return reinterpret_cast<const ScannedEdge*>(chunks_[i / perChunk].data())[i % perChunk];
    }
    // Gives back every chunk wholly before edge `i`.
    void releaseBefore(std::size_t i);

private:
    static constexpr std::size_t perChunk = hugePageSize / sizeof(ScannedEdge);
    std::vector<PageRegion> chunks_;
    std::size_t size_ = 0;
    std::size_t released_ = 0;  // chunks given back
};

// Readings of a network that fit the subset: the same indexes, edges and
// settings readGraphs makes of the parsed document. Texts are
// zero-terminated; they point into the source's bytes or into `decoded`.
struct ScannedNetwork {
    ScannedNetwork() = default;
    ScannedNetwork(const ScannedNetwork&) = delete;
    ScannedNetwork& operator=(const ScannedNetwork&) = delete;

    ScannedNodeIndex nodesByLabel;
    ScannedNodeIndex nodesById;
    StableArray<ScannedNode> nodes;  // never moves what it holds
    ScannedEdges edges;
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
