/*
 * Maps each reactant node's address to its ReactantFacts with linear probing in a power-of-two
 * slot table kept at most half full. The facts themselves sit in a StableArray, so the slot
 * pointers stay valid when the slots are rehashed.
 */
#include "convert/reactant_facts.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "network/rate_scale.h"

namespace quorvel {

const ReactantFactsTable::Slot* ReactantFactsTable::find(const void* node) const {
    // With no slots allocated yet there is nothing to probe, and null is read like an empty slot.
    if (!slotCount_) return nullptr;
    const Slot* slots = slotData();
    std::size_t mask = slotCount_ - 1;
    // Probing stops at the match or the first empty slot. Because add keeps the table at most half
    // full, an empty slot always exists and the loop ends.
    for (std::size_t i = slotOf(node);; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (!slot.node || slot.node == node) return &slot;
    }
}

void ReactantFactsTable::grow() {
    std::size_t count = slotCount_ ? 2 * slotCount_ : 64;
    PageRegion old(count * sizeof(Slot));
    std::fill_n(reinterpret_cast<Slot*>(old.data()), count, Slot{nullptr, nullptr});
    std::swap(old, slots_);
    std::size_t oldCount = std::exchange(slotCount_, count);
    // Doubling the slot count takes one more high hash bit, so the shift drops by one; the first
    // 64 slots use the top 6 bits (shift 58).
    shift_ = oldCount ? shift_ - 1 : 64 - 6;
    Slot* slots = slotData();
    const Slot* previous = reinterpret_cast<const Slot*>(old.data());
    for (std::size_t i = 0; i < oldCount; ++i) {
        if (!previous[i].node) continue;
        std::size_t at = slotOf(previous[i].node);
        while (slots[at].node) at = (at + 1) & (count - 1);
        slots[at] = previous[i];
    }
}

ReactantFacts* ReactantFactsTable::known(const void* node) {
    const Slot* slot = find(node);
    if (!slot || !slot->node) return nullptr;
    ReactantFacts& facts = *slot->facts;
    // Registering again makes the node that names its reactant last decide the entry's
    // concentration and element.
    facts.entry->value = ReactantEntry{facts.initialConcentration, facts.element};
    return &facts;
}

ReactantFacts& ReactantFactsTable::add(const void* node, const char* source, const char* const* values,
                                       const Node* element, ReactantTable& reactants) {
    // In the order of nodeKeys: canonicalName, moleculeType,
    // initialConcentration, levels, levels scale factor.
    ReactantTable::Entry* entry = registerReactant(source, values[2], element, reactants);
    ReactantFacts& facts = facts_.emplace_back(ReactantFacts{node, element, entry, values[2], values[3], values[4],
                                                             values[4] ? reactantScale(values[4]) : 0.0f, false});

    // At most half full, so that probes stay short.
    if (2 * facts_.size() > slotCount_) grow();
    // Slots are read only after any growth, since grow swaps in a new region. The first add grows
    // from 0 to 64 slots, and the 33rd (66 > 64) doubles them to 128.
    Slot* slots = slotData();
    std::size_t i = slotOf(node);
    while (slots[i].node) i = (i + 1) & (slotCount_ - 1);
    slots[i] = Slot{node, &facts};
    return facts;
}

}  // namespace quorvel
