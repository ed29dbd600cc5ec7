/*
 * Builds a Network in one pass over the document. readGraphs visits each top-level graph,
 * indexGraph records its nodes by label and by id and its edges in order, and getAtt reads the two
 * time settings. Afterwards, lookups only query the TextTable indexes.
 */
#include "network/network.h"

#include "network/attribute_lookup.h"
#include "network/keys.h"
#include "network/numbers.h"

namespace quorvel {
namespace {

const Node* lookUp(const NodeIndex& index, std::string_view key) {
    const NodeIndex::Entry* entry = index.find(key);
    return entry ? entry->value : nullptr;
}

}  // namespace

const Node* Network::nodeByLabel(std::string_view label) const { return lookUp(nodesByLabel, label); }
const Node* Network::nodeById(std::string_view id) const { return lookUp(nodesById, id); }

void indexGraph(const Node* first, Network& network) {
    for (const Node* child = first; child; child = child->next_sibling()) {
        if (!isElement(child)) continue;
        if (hasName(child, "node")) {
            // A node with both a label and an id is entered in both tables; a node lacking one
            // cannot be found by it.
            for (const Attribute* a = child->first_attribute(); a; a = a->next_attribute()) {
                // A key is the value's text up to its first zero byte.
                if (hasName(a, "label")) network.nodesByLabel.assign(a->value(), child);
                else if (hasName(a, "id")) network.nodesById.assign(a->value(), child);
            }
        } else if (hasName(child, "edge")) {
            // Edges from every graph go into one list, in document order.
            network.edges.push_back(child);
        }
    }
}

Network readGraphs(const Node* first) {
    Network network;
    for (const Node* top = first; top; top = top->next_sibling()) {
        if (!isElement(top) || !hasName(top, "graph")) continue;
        indexGraph(top->first_node(), network);
        // "seconds per point", "time scale factor".
        if (const char* text = getAtt(graphKeys[0], top->first_node())) {
            network.secondsPerPoint = readSetting(text);
            // setsTime is set whenever a graph carries the entry, even if its value equals the
            // default.
            network.setsTime = true;
        }
        if (const char* text = getAtt(graphKeys[1], top->first_node())) {
            network.timeScaleFactor = readSetting(text);
            network.setsTime = true;
        }
    }
    return network;
}

}  // namespace quorvel
