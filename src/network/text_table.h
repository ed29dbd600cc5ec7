// A hash table keyed by text: a probe or two per lookup instead of a walk
// down a tree of scattered nodes. Entries keep their insertion order and
// their addresses (the table never moves them), and sorted() gives the byte
// order for those who print them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    const Entry* find(std::string_view key) const {
        if (entries_.empty()) return nullptr;
        std::size_t hash = hashOf(key);
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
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
        entries_.push_back(Entry{Key(key), std::move(value)});
        Entry* entry = &entries_.back();
        // At most half full, so that probes stay short.
        if (2 * entries_.size() > slots_.size()) grow();
        place(hashOf(key), entry);
        return {entry, true};
    }

    // Inserts or overwrites.
    Entry* assign(std::string_view key, Value value) {
        auto result = insert(key, value);
        if (!result.second) result.first->value = std::move(value);
        return result.first;
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Insertion order.
    typename std::deque<Entry>::const_iterator begin() const { return entries_.begin(); }
    typename std::deque<Entry>::const_iterator end() const { return entries_.end(); }

    // Ordered by key as unsigned bytes.
    std::vector<const Entry*> sorted() const {
        std::vector<const Entry*> order;
        order.reserve(entries_.size());
        for (const Entry& entry : entries_) order.push_back(&entry);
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

    static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

    void place(std::size_t hash, Entry* entry) {
        std::size_t i = hash & mask_;
        while (slots_[i].entry) i = (i + 1) & mask_;
        slots_[i] = Slot{hash, entry};
    }

    void grow() {
        std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size(), Slot{0, nullptr});
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.entry) place(slot.hash, slot.entry);
        }
    }

    std::deque<Entry> entries_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

}  // namespace quorvel
