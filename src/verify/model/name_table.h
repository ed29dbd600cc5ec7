// Names to values by open addressing over one flat array of small slots:
// a lookup that misses (most of a model's are: a name checked before it
// is declared) ends at the first empty slot, usually the first probed, in
// one cache line; a node-based table walks its chain through memory for
// every probe. The entries stay where they were added (blocks that double
// in size, none before the first), so a pointer to a value holds while
// the table grows, and an empty table costs no allocation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::verify {

// A cheap hash of a short name, eight bytes at a time.
inline std::uint64_t hashName(std::string_view name) {
    const char* p = name.data();
    std::size_t n = name.size();
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
    }
    h ^= h >> 32;
    h *= 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

template <typename T>
class NameTable {
public:
    using Entry = std::pair<std::string_view, T>;

    // The name's value, or null. The table views the names it holds; their
    // bytes must outlive it.
    const T* find(std::string_view name) const {
        if (size_ == 0) return nullptr;
        const std::uint64_t h = hashName(name);
        const auto tag = static_cast<std::uint32_t>(h);
        for (std::size_t i = (h >> 32) & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.entry == 0) return nullptr;
            if (s.tag == tag) {
                const Entry& e = entry(s.entry - 1);
                if (e.first == name) return &e.second;
            }
        }
    }
    T* find(std::string_view name) {
        return const_cast<T*>(static_cast<const NameTable&>(*this).find(name));
    }

    // Asks for the memory a find of `name` reads first, so that the
    // finds of a label's few names wait for memory together, not in turn.
    void prefetch(std::string_view name) const {
        if (size_ != 0) __builtin_prefetch(&slots_[(hashName(name) >> 32) & mask_]);
    }

    // The entry of `name`, added with `value` when it is new; the bool says
    // whether it was.
    template <typename V>
    std::pair<Entry*, bool> insert(std::string_view name, V&& value) {
        if (2 * (size_ + 1) > slots_.size()) grow();
        const std::uint64_t h = hashName(name);
        const auto tag = static_cast<std::uint32_t>(h);
        std::size_t i = (h >> 32) & mask_;
        for (;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.entry == 0) break;
            if (s.tag == tag && entry(s.entry - 1).first == name) return {&entry(s.entry - 1), false};
        }
        if (size_ == capacity_) {
            const std::size_t n = blocks_.size() < grownBlocks ? firstBlock << blocks_.size() : lastBlock;
            blocks_.push_back(std::make_unique<Entry[]>(n));
            capacity_ += n;
        }
        Entry& e = entry(size_);
        e.first = name;
        e.second = std::forward<V>(value);
        slots_[i] = Slot{tag, static_cast<std::uint32_t>(++size_)};
        return {&e, true};
    }

    // Empty again. The names it viewed may be gone: the slots are cleared
    // whole, and given back when they are many times what was held, so that
    // clearing costs about what the table held.
    void clear() {
        if (slots_.size() > 16 * (size_ + 1)) {
            std::vector<Slot>().swap(slots_);
            mask_ = 0;
        } else {
            std::fill(slots_.begin(), slots_.end(), Slot{});
        }
        size_ = 0;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Every entry, in the order they were added.
    template <typename Fn>
    void forEach(Fn fn) const {
        for (std::size_t e = 0; e < size_; ++e) fn(entry(e).first, entry(e).second);
    }

private:
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t entry = 0;  // its index + 1; 0: empty
    };

    void grow() {
        std::vector<Slot> old(slots_.empty() ? 8 : 2 * slots_.size());
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (std::size_t e = 0; e < size_; ++e) {
            const std::uint64_t h = hashName(entry(e).first);
            std::size_t i = (h >> 32) & mask_;
            while (slots_[i].entry != 0) i = (i + 1) & mask_;
            slots_[i] = Slot{static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(e + 1)};
        }
    }

    // Block k < grownBlocks holds firstBlock << k entries, from entry
    // firstBlock * (2^k - 1); the blocks after it lastBlock each, so that
    // a large table's unused room stays under one block.
    static constexpr std::size_t firstBlock = 4;
    static constexpr std::size_t grownBlocks = 10;
    static constexpr std::size_t lastBlock = firstBlock << grownBlocks;
    static constexpr std::size_t inGrownBlocks = firstBlock * ((std::size_t(1) << grownBlocks) - 1);
    Entry& entry(std::size_t e) const {
        if (e >= inGrownBlocks) {
            const std::size_t j = e - inGrownBlocks;
            return blocks_[grownBlocks + j / lastBlock][j % lastBlock];
        }
        const std::size_t j = e / firstBlock + 1;
        const std::size_t k = static_cast<std::size_t>(63 - __builtin_clzll(j));
        return blocks_[k][e - firstBlock * ((std::size_t(1) << k) - 1)];
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::vector<std::unique_ptr<Entry[]>> blocks_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace quorvel::verify
