/*
 * Fills an EdgeEntries with one getAtts walk over an edge's children. The keys are copied from
 * edgeKeys in EdgeEntries::Key order, so entries[key] is that key's value.
 */
#include "network/edge_entries.h"

#include <string_view>

#include "network/attribute_lookup.h"

namespace quorvel {

EdgeEntries readEdgeEntries(const Node* first) {
    static constexpr std::string_view keys[EdgeEntries::Count] = {edgeKeys[0], edgeKeys[1], edgeKeys[2],
                                                                  edgeKeys[3], edgeKeys[4], edgeKeys[5],
                                                                  edgeKeys[6], edgeKeys[7]};
    EdgeEntries entries;
    getAtts(first, keys, entries.values, EdgeEntries::Count);
    return entries;
}

}  // namespace quorvel
