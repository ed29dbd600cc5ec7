// What the reactions read of a reactant node, read once per node: a node
// names a reactant in many reactions, and every walk over its scattered
// entries would wait on memory again.
#pragma once

#include <cstddef>
#include <cstdint>
#include "base/page_region.h"
#include "base/stable_array.h"
#include "convert/reactant_naming.h"
#include "xml/xml.h"

namespace quorvel {

struct ReactantFacts {
    const void* node;                  // the document's Node or the scan's ScannedNode
    const Node* element;               // the document's Node, or null
    ReactantTable::Entry* entry;       // the registry's entry of its model name
    const char* initialConcentration;  // null when absent
    const char* levels;                // null when absent
    const char* levelsScaleFactor;     // null when absent
    float scale;                       // reactantScale(levelsScaleFactor), when that is there
    bool increased;                    // its model name is among the increased reactants already
};

class ReactantFactsTable {
public:
    // The facts of `node` when read before, its concentration registered
    // under its name again, as getReactantName does, so that the last node
    // to name a reactant decides it; else null.
    ReactantFacts* known(const void* node);

    // Registers a node read for the first time: `source` is its name's
    // source (reactantNameSource), `values` its entries in the order of
    // nodeKeys, `element` the document's node for diagnostics (or null).
    // The facts stay where they are for the table's life.
    ReactantFacts& add(const void* node, const char* source, const char* const* values, const Node* element,
                       ReactantTable& reactants);

    // Whether `node` is read already (for prefetches).
    bool isKnown(const void* node) const {
        const Slot* slot = find(node);
        return slot && slot->node;
    }

    // Asks for the slot a lookup of `node` starts at; reads nothing.
    void prefetchSlot(const void* node) const {
        if (slotCount_) __builtin_prefetch(&slotData()[slotOf(node)]);
    }

private:
    struct Slot {
        const void* node;
        ReactantFacts* facts;
    };

    // The high bits of a multiplicative hash: node addresses differ mostly
    // in their middle bits.
    std::size_t slotOf(const void* node) const {
        std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> shift_);
    }
    const Slot* find(const void* node) const;
    void grow();

    Slot* slotData() const { return reinterpret_cast<Slot*>(slots_.data()); }

    StableArray<ReactantFacts> facts_;
    PageRegion slots_;
    std::size_t slotCount_ = 0;
    unsigned shift_ = 64;
};

}  // namespace quorvel
