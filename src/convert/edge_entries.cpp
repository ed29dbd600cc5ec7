/*
 * Reads an edge's eight reaction entries by key, starting from the attribute `first`, into the
 * slots of EdgeEntries.
 */
#include "convert/edge_entries.h"

#include <string_view>

#include "network/attribute_lookup.h"

namespace quorvel {

EdgeEntries readEdgeEntries(const Node* first) {
    // In the order of EdgeEntries::Key.
    static constexpr std::string_view keys[EdgeEntries::Count] = {
        "k", "scenario", "increment", "_REACTANT_E1", "_REACTANT_E2", "output reactant", "_REACTANT_ACT_E1",
        "_REACTANT_ACT_E2"};
    EdgeEntries entries;
    // getAtts fills values by position, so `keys` must match EdgeEntries::Key's order.
    getAtts(first, keys, entries.values, EdgeEntries::Count);
    return entries;
}

}  // namespace quorvel
