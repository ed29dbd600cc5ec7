// The two readings the reaction loop runs over, behind one set of names:
// the parsed document (Network, whose elements are the tree's nodes) and
// the scan's records (ScannedNetwork). The loop, its checks and its order
// are one code for both; a scanned reading has no element to describe, so
// where a diagnostic would be made it gives up (OutsideScan) and the
// caller converts from the tree, which then fails as it always has.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "convert/messages.h"
#include "convert/network_scan.h"
#include "convert/reactant_naming.h"
#include "network/attribute_lookup.h"
#include "network/edge_entries.h"
#include "network/element_description.h"
#include "network/keys.h"
#include "network/network.h"
#include "network/reactant_name.h"
#include "xml/xml.h"

namespace quorvel {

// A scanned reading that meets a failure.
struct OutsideScan {};

template <typename Graph>
struct GraphTypes;

template <>
struct GraphTypes<Network> {
    using Edge = const Node*;
    using NodeRef = const Node*;
    using Index = NodeIndex;
};

template <>
struct GraphTypes<ScannedNetwork> {
    using Edge = const ScannedEdge*;
    using NodeRef = const ScannedNode*;
    using Index = ScannedNodeIndex;
};

// The document's reading.
inline const Node* edgeAt(const Network& network, std::size_t i) { return network.edges[i]; }
inline void prefetchEdge(const Node* edge) { prefetchElement(edge); }
inline EdgeEntries edgeEntriesOf(const Node* edge) { return readEdgeEntries(edge->first_node()); }
inline const char* arrowTypeOf(const Node* edge) { return getArrowType(edge->first_node()); }
inline const char* edgeAttribute(const Node* edge, const char* name) { return getAttribute(name, edge); }
inline void prefetchHead(const Node* node) { prefetchElementHead(node); }
// In the order of nodeKeys.
inline void readNodeEntries(const Node* node, const char** values) {
    static constexpr std::string_view keys[] = {nodeKeys[0], nodeKeys[1], nodeKeys[2], nodeKeys[3], nodeKeys[4]};
    getAtts(node->first_node(), keys, values, 5);
}
inline const Node* treeNode(const Node* node) { return node; }
inline const Node* treeEdge(const Node* edge) { return edge; }
// The loop is done with every edge before `i`.
inline void passedEdgesBefore(const Network&, std::size_t) {}

// The scan's reading.
inline const ScannedEdge* edgeAt(const ScannedNetwork& network, std::size_t i) { return &network.edges[i]; }
inline void prefetchEdge(const ScannedEdge*) {}
inline EdgeEntries edgeEntriesOf(const ScannedEdge* edge) { return edge->entries; }
inline const char* arrowTypeOf(const ScannedEdge* edge) { return edge->arrowType; }
// The roles name a node by the edge's "source" or "target".
inline const char* edgeAttribute(const ScannedEdge* edge, const char* name) {
    if (std::strcmp(name, "source") == 0) return edge->source;
    if (std::strcmp(name, "target") == 0) return edge->target;
    throw OutsideScan{};
}
inline void prefetchHead(const ScannedNode* node) { __builtin_prefetch(node); }
inline void readNodeEntries(const ScannedNode* node, const char** values) {
    for (std::size_t i = 0; i < 5; ++i) values[i] = node->values[i];
}
inline const Node* treeNode(const ScannedNode*) { return nullptr; }
inline const Node* treeEdge(const ScannedEdge*) { return nullptr; }
inline void passedEdgesBefore(ScannedNetwork& network, std::size_t i) { network.edges.releaseBefore(i); }

[[noreturn]] inline std::string describeElement(const ScannedEdge*) { throw OutsideScan{}; }
[[noreturn]] inline std::string describeElement(const ScannedNode*) { throw OutsideScan{}; }
[[noreturn]] inline const char* startOf(const ScannedEdge*) { throw OutsideScan{}; }
[[noreturn]] inline void failAt(const char*, const ScannedEdge*, const std::string&) { throw OutsideScan{}; }
[[noreturn]] inline void failAt(const char*, const ScannedNode*, const std::string&) { throw OutsideScan{}; }

// reactantNameSource, for either reading.
inline const char* nameSourceOf(const char* canonicalName, const char* moleculeType, const Node* node) {
    return reactantNameSource(canonicalName, moleculeType, node);
}
inline const char* nameSourceOf(const char* canonicalName, const char* moleculeType, const ScannedNode*) {
    if (const char* source = nameSource(canonicalName, moleculeType)) return source;
    throw OutsideScan{};
}

}  // namespace quorvel
