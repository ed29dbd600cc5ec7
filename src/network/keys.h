// Every entry key a network is read for, by the element whose entries hold
// it. The converter reads them in these orders; the checker knows a key
// (and the slip of one) by these lists.
#pragma once

namespace quorvel {

// A top-level graph's settings.
inline constexpr const char* graphKeys[] = {"seconds per point", "time scale factor"};

// A reactant node's entries, read once per node.
inline constexpr const char* nodeKeys[] = {"canonicalName", "moleculeType", "initialConcentration", "levels",
                                           "levels scale factor"};

// An edge's entries, in the order of EdgeEntries::Key.
inline constexpr const char* edgeKeys[] = {"k", "scenario", "increment", "_REACTANT_E1", "_REACTANT_E2",
                                           "output reactant", "_REACTANT_ACT_E1", "_REACTANT_ACT_E2"};

}  // namespace quorvel
