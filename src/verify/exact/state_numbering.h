// The numbered states of an enumeration: each packed state once, in the
// order found, and an open-addressing index from a state to its number.
// The states themselves are the breadth-first queue: number i is
// expanded i-th.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel::verify {

class StateNumbering {
public:
    explicit StateNumbering(std::size_t words) : words_(words) { slots_.assign(1024, Slot{empty, 0}); }

    std::size_t size() const { return count_; }
    const std::uint64_t* at(std::size_t number) const { return states_.data() + number * words_; }

    // The number of the state (`words` words), numbering it next when new;
    // `fresh` says which. Throws std::bad_alloc.
    std::uint32_t number(const std::uint64_t* words, bool& fresh) {
        const std::uint64_t h = hash(words);
        const auto tag = static_cast<std::uint32_t>(h >> 32);
        std::size_t mask = slots_.size() - 1;
        for (std::size_t s = h & mask;; s = (s + 1) & mask) {
            const Slot slot = slots_[s];
            if (slot.number == empty) {
                fresh = true;
                const auto n = static_cast<std::uint32_t>(count_++);
                if (states_.size() + words_ > states_.capacity()) states_.reserve(2 * states_.capacity() + 1024 * words_);
                states_.insert(states_.end(), words, words + words_);
                slots_[s] = Slot{n, tag};
                if (count_ * 10 > slots_.size() * 7) grow();
                return n;
            }
            // The tag spares the look at the stored state for almost every other state.
            if (slot.tag == tag && same(at(slot.number), words)) {
                fresh = false;
                return slot.number;
            }
        }
    }
    // Whether the state is numbered, without numbering it.
    bool contains(const std::uint64_t* words) const {
        const std::uint64_t h = hash(words);
        const auto tag = static_cast<std::uint32_t>(h >> 32);
        std::size_t mask = slots_.size() - 1;
        for (std::size_t s = h & mask;; s = (s + 1) & mask) {
            if (slots_[s].number == empty) return false;
            if (slots_[s].tag == tag && same(at(slots_[s].number), words)) return true;
        }
    }
    std::size_t memoryBytes() const {
        return states_.capacity() * sizeof(std::uint64_t) + slots_.capacity() * sizeof(Slot);
    }

private:
    static constexpr std::uint32_t empty = 0xffffffffu;
    struct Slot {
        std::uint32_t number;
        std::uint32_t tag;  // the hash's high half
    };

    std::uint64_t hash(const std::uint64_t* words) const {
        std::uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (std::size_t w = 0; w < words_; ++w) {
            h ^= words[w];
            h *= 0xbf58476d1ce4e5b9ULL;
            h ^= h >> 31;
            h *= 0x94d049bb133111ebULL;
            h ^= h >> 29;
        }
        return h;
    }
    bool same(const std::uint64_t* a, const std::uint64_t* b) const {
        for (std::size_t w = 0; w < words_; ++w)
            if (a[w] != b[w]) return false;
        return true;
    }
    void grow() {
        std::vector<Slot> bigger(slots_.size() * 2, Slot{empty, 0});
        std::size_t mask = bigger.size() - 1;
        for (std::uint32_t n = 0; n < count_; ++n) {
            const std::uint64_t h = hash(at(n));
            std::size_t s = h & mask;
            while (bigger[s].number != empty) s = (s + 1) & mask;
            bigger[s] = Slot{n, static_cast<std::uint32_t>(h >> 32)};
        }
        slots_.swap(bigger);
    }

    std::size_t words_;
    std::size_t count_ = 0;
    std::vector<std::uint64_t> states_;
    std::vector<Slot> slots_;
};

}  // namespace quorvel::verify
