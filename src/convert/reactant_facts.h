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
    const Node* node;
    ReactantTable::Entry* entry;       // the registry's entry of its model name
    const char* initialConcentration;  // null when absent
    const char* levels;                // null when absent
    const char* levelsScaleFactor;     // null when absent
    float scale;                       // reactantScale(levelsScaleFactor), when that is there
    bool increased;                    // its model name is among the increased reactants already
};

class ReactantFactsTable {
public:
    // The facts of `node`, read and registered on its first call (which
    // fails as getReactantName does for a node without a name). Every call
    // registers the node's concentration under its name again, as
    // getReactantName does, so the last node to name a reactant decides
    // it. The facts stay where they are for the table's life.
    ReactantFacts& name(const Node* node, ReactantTable& reactants);

    // Asks for the head of a node not read yet, so that the first walks
    // over a reaction's reactants wait on memory together.
    void prefetch(const Node* node) const {
        const Slot* slot = find(node);
        if (!slot || !slot->node) prefetchElementHead(node);
    }

    // Asks for the slot a lookup of `node` starts at; reads nothing.
    void prefetchSlot(const Node* node) const {
        if (slotCount_) __builtin_prefetch(&slotData()[slotOf(node)]);
    }

private:
    struct Slot {
        const Node* node;
        ReactantFacts* facts;
    };

    // The high bits of a multiplicative hash: node addresses differ mostly
    // in their middle bits.
    std::size_t slotOf(const Node* node) const {
        std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> shift_);
    }
    const Slot* find(const Node* node) const;
    void grow();

    Slot* slotData() const { return reinterpret_cast<Slot*>(slots_.data()); }

    StableArray<ReactantFacts> facts_;
    PageRegion slots_;
    std::size_t slotCount_ = 0;
    unsigned shift_ = 64;
};

}  // namespace quorvel
