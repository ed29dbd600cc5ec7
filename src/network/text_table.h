// A hash table keyed by text: a probe or two per lookup instead of a walk
// down a tree of scattered nodes. Entries keep their insertion order and
// their addresses (the table never moves them), and sorted() gives the byte
// order for those who print them. Entries and slots lie in page regions
// (base/), the large ones on huge pages.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/page_region.h"
#include "base/stable_array.h"

namespace quorvel {

// `Key` is std::string when the table owns its keys, std::string_view when
// they point into a text that outlives the table.
template <typename Value, typename Key = std::string>
class TextTable {
public:
    struct Entry {
        Key key;
        Value value;
    };

    TextTable() = default;
    TextTable(TextTable&& other) noexcept { *this = std::move(other); }
    TextTable& operator=(TextTable&& other) noexcept {
        entries_ = std::move(other.entries_);
        slots_ = std::move(other.slots_);
        slotCount_ = std::exchange(other.slotCount_, 0);
        mask_ = std::exchange(other.mask_, 0);
        return *this;
    }

    const Entry* find(std::string_view key) const {
        if (entries_.empty()) return nullptr;
        std::size_t hash = hashOf(key);
        const Slot* slots = slotData();
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots[i];
            if (!slot.entry) return nullptr;
            if (slot.hash == hash && std::string_view(slot.entry->key) == key) return slot.entry;
        }
    }
    Entry* find(std::string_view key) {
        return const_cast<Entry*>(static_cast<const TextTable*>(this)->find(key));
    }

    // The entry with `key`, made with `value` when the table has none;
    // and whether it is new.
    std::pair<Entry*, bool> insert(std::string_view key, Value value) {
        if (Entry* entry = find(key)) return {entry, false};
        Entry* entry = &entries_.emplace_back(Entry{Key(key), std::move(value)});
        // At most half full, so that probes stay short.
        if (2 * entries_.size() > slotCount_) grow();
        place(hashOf(key), entry);
        return {entry, true};
    }

    // Inserts or overwrites.
    Entry* assign(std::string_view key, Value value) {
        auto result = insert(key, value);
        if (!result.second) result.first->value = std::move(value);
        return result.first;
    }

    // For a loop that knows its next keys and asks memory for them ahead
    // of the finds: the hash a find of a key computes, the slot its probe
    // starts at, and the entry that slot points at when the hashes agree,
    // its key not compared (a hint to prefetch from, never an answer).
    static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
    void prefetchSlot(std::size_t hash) const {
        if (slotCount_) __builtin_prefetch(&slotData()[hash & mask_]);
    }
    const Entry* likelyEntry(std::size_t hash) const {
        if (!slotCount_) return nullptr;
        const Slot& slot = slotData()[hash & mask_];
        return slot.hash == hash ? slot.entry : nullptr;
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // The i-th entry in insertion order.
    const Entry& at(std::size_t i) const { return entries_[i]; }

    // Ordered by key as unsigned bytes.
    std::vector<const Entry*> sorted() const {
        std::vector<const Entry*> order;
        order.reserve(entries_.size());
        entries_.forEach([&](const Entry& entry) { order.push_back(&entry); });
        std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) {
            return std::string_view(a->key) < std::string_view(b->key);
        });
        return order;
    }

private:
    struct Slot {
        std::size_t hash;
        Entry* entry;
    };

    Slot* slotData() const { return reinterpret_cast<Slot*>(slots_.data()); }

    void place(std::size_t hash, Entry* entry) {
        Slot* slots = slotData();
        std::size_t i = hash & mask_;
        while (slots[i].entry) i = (i + 1) & mask_;
        slots[i] = Slot{hash, entry};
    }

    void grow() {
        std::size_t count = slotCount_ ? 2 * slotCount_ : 64;
        PageRegion old(count * sizeof(Slot));
        std::fill_n(reinterpret_cast<Slot*>(old.data()), count, Slot{0, nullptr});
        std::swap(old, slots_);
        std::size_t oldCount = std::exchange(slotCount_, count);
        mask_ = count - 1;
        const Slot* previous = reinterpret_cast<const Slot*>(old.data());
        for (std::size_t i = 0; i < oldCount; ++i) {
            if (previous[i].entry) place(previous[i].hash, previous[i].entry);
        }
    }

    StableArray<Entry> entries_;
    PageRegion slots_;
    std::size_t slotCount_ = 0;
    std::size_t mask_ = 0;
};

}  // namespace quorvel
