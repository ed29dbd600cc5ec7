#include "convert/reactant_facts.h"

#include <string_view>

#include "convert/rate_scale.h"
#include "network/attribute_lookup.h"

namespace quorvel {

const ReactantFactsTable::Slot* ReactantFactsTable::find(const Node* node) const {
    if (slots_.empty()) return nullptr;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slotOf(node);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.node || slot.node == node) return &slot;
    }
}

void ReactantFactsTable::grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size(), Slot{nullptr, nullptr});
    old.swap(slots_);
    --shift_;
    if (old.empty()) shift_ = 64 - 6;
    std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.node) continue;
        std::size_t i = slotOf(slot.node);
        while (slots_[i].node) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

const ReactantFacts& ReactantFactsTable::of(const Node* node) const { return *find(node)->facts; }

const ReactantFacts& ReactantFactsTable::name(const Node* node, ReactantTable& reactants) {
    const Slot* slot = find(node);
    if (slot && slot->node) {
        ReactantFacts& facts = *slot->facts;
        facts.entry->value = ReactantEntry{facts.initialConcentration, node};
        return facts;
    }

    // In the order of the reads below.
    static constexpr std::string_view keys[] = {"canonicalName", "moleculeType", "initialConcentration", "levels",
                                                "levels scale factor"};
    const char* values[5];
    getAtts(node->first_node(), keys, values, 5);
    const char* source = reactantNameSource(values[0], values[1], node);
    ReactantTable::Entry* entry = registerReactant(source, values[2], node, reactants);
    facts_.push_back(ReactantFacts{node, entry, values[2], values[3], values[4],
                                   values[4] ? reactantScale(values[4]) : 0.0f});

    // At most half full, so that probes stay short.
    if (2 * facts_.size() > slots_.size()) grow();
    std::size_t mask = slots_.size() - 1;
    std::size_t i = slotOf(node);
    while (slots_[i].node) i = (i + 1) & mask;
    slots_[i] = Slot{node, &facts_.back()};
    return facts_.back();
}

}  // namespace quorvel
