/*
 * Keeps process-wide registries of graph nodes by label and by id, the list of edge elements, and
 * two timing settings. readGraphs fills them from a document's graph elements, and resetGraphIndex
 * clears them. Each map has a hash index that is cleared with it.
 */
#include "graph/graph_index.h"

#include <cstdlib>
#include <string_view>

#include "graph/attribute_lookup.h"
#include "graph/hash_index.h"

namespace quorvel {

// The registries are never destroyed: see graph_index.h.
NodeMap& nodesByLabel = *new NodeMap;
NodeMap& nodesById = *new NodeMap;
std::vector<const Node*>& edges = *new std::vector<const Node*>;
// These defaults are restored by resetGraphIndex.
float secondsPerPoint = 1.0f;
float timeScaleFactor = 120.0f;

namespace {

HashIndex<NodeMap> labelIndex;
HashIndex<NodeMap> idIndex;

// Inserts the key, or overwrites its entry when it is already present, so a later node with the
// same key replaces the earlier one.
void assign(NodeMap& map, HashIndex<NodeMap>& index, const char* key, const Node* node) {
    auto entry = index.insert(map, key, node);
    if (!entry.second) entry.first->second = node;
}

const Node* lookUp(NodeMap& map, HashIndex<NodeMap>& index, std::string_view key) {
    auto* entry = index.find(map, key);
    return entry ? entry->second : nullptr;
}

}  // namespace

const Node* nodeByLabel(std::string_view label) { return lookUp(nodesByLabel, labelIndex, label); }
const Node* nodeById(std::string_view id) { return lookUp(nodesById, idIndex, id); }

// strtod reads text that is not a number as 0.
float readSetting(const char* text) { return static_cast<float>(std::strtod(text, nullptr)); }

void indexGraph(const Node* first) {
    for (const Node* child = first; child; child = child->next_sibling()) {
        if (!isElement(child)) continue;
        if (hasName(child, "node")) {
            // A node may be registered under both its label and its id.
            for (const Attribute* a = child->first_attribute(); a; a = a->next_attribute()) {
                if (hasName(a, "label")) assign(nodesByLabel, labelIndex, a->value(), child);
                else if (hasName(a, "id")) assign(nodesById, idIndex, a->value(), child);
            }
        } else if (hasName(child, "edge")) {
            edges.push_back(child);
        }
    }
}

void readGraphs(const Node* first) {
    for (const Node* top = first; top; top = top->next_sibling()) {
        if (!isElement(top) || !hasName(top, "graph")) continue;
        indexGraph(top->first_node());
        // Both settings are looked up from the graph's first child, and a later graph overwrites
        // an earlier graph's values.
        if (const char* text = getAtt("seconds per point", top->first_node()))
            secondsPerPoint = readSetting(text);
        if (const char* text = getAtt("time scale factor", top->first_node()))
            timeScaleFactor = readSetting(text);
    }
}

void resetGraphIndex() {
    nodesByLabel.clear();
    nodesById.clear();
    // The hash indexes are cleared together with their maps so that no index keeps entries for
    // removed nodes.
    labelIndex.clear();
    idIndex.clear();
    edges.clear();
    secondsPerPoint = 1.0f;
    timeScaleFactor = 120.0f;
}

}  // namespace quorvel
