#include "network/edge_entries.h"

#include <string_view>

#include "network/attribute_lookup.h"

namespace quorvel {

EdgeEntries readEdgeEntries(const Node* first) {
    static constexpr std::string_view keys[EdgeEntries::Count] = {
        edgeEntryKeys[0], edgeEntryKeys[1], edgeEntryKeys[2], edgeEntryKeys[3],
        edgeEntryKeys[4], edgeEntryKeys[5], edgeEntryKeys[6], edgeEntryKeys[7]};
    EdgeEntries entries;
    getAtts(first, keys, entries.values, EdgeEntries::Count);
    return entries;
}

}  // namespace quorvel
