// A hashed index beside an ordered registry of texts: finding a key costs a
// probe or two instead of a walk down a tree of scattered nodes. The
// registry still owns its entries and keeps its byte order for those who
// iterate it; the index only points at the entries, whose addresses a
// std::map or std::set never changes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvel {

template <typename Registry>
class HashIndex {
public:
    // A std::map's pair, or a std::set's constant key.
    using Entry = std::remove_reference_t<decltype(*std::declval<Registry&>().begin())>;

    // The entry with `key`, or null. An index that does not cover as many
    // entries as the registry holds (it was filled or emptied directly) is
    // built anew first.
    Entry* find(Registry& registry, std::string_view key) {
        if (count_ != registry.size()) rebuild(registry);
        if (count_ == 0) return nullptr;
        std::size_t hash = hashOf(key);
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (!slot.entry) return nullptr;
            if (slot.hash == hash && keyOf(*slot.entry) == key) return slot.entry;
        }
    }

    // Inserts `key`, with `rest` as the rest of a new entry, unless the
    // registry holds it; returns the key's entry and whether it is new.
    template <typename... Rest>
    std::pair<Entry*, bool> insert(Registry& registry, std::string_view key, Rest&&... rest) {
        if (Entry* entry = find(registry, key)) return {entry, false};
        auto result = registry.emplace(std::string(key), std::forward<Rest>(rest)...);
        Entry* entry = &*result.first;
        if (result.second) add(entry);
        return {entry, result.second};
    }

    void clear() {
        slots_.clear();
        slots_.shrink_to_fit();
        mask_ = 0;
        count_ = 0;
    }

private:
    struct Slot {
        std::size_t hash;
        Entry* entry;
    };

    static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

    template <typename Value>
    static std::string_view keyOf(const std::pair<const std::string, Value>& entry) {
        return entry.first;
    }
    static std::string_view keyOf(const std::string& entry) { return entry; }

    void add(Entry* entry) {
        // At most half full, so that probes stay short.
        if (2 * (count_ + 1) > slots_.size()) grow();
        place(hashOf(keyOf(*entry)), entry);
        ++count_;
    }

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

    void rebuild(Registry& registry) {
        clear();
        for (auto& entry : registry) add(&entry);
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

}  // namespace quorvel
