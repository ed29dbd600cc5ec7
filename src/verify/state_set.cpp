/*
 * Keeps packed states of one size in blocks of 65536, appended in the order they arrive, so an
 * index names the same state for as long as the set lives. An open-addressing table with linear
 * probing finds them. Each entry packs a 32-bit fragment over index + 1. For states of at most 4
 * bytes the fragment is the state itself, so a match needs no comparison of stored bytes. insert()
 * probes and then appends. It doubles the table once it is more than three quarters full, and
 * grow() places each entry again by its hash.
 */
#include "verify/state_set.h"

#include <cstring>

namespace quorvel::verify {

// The table size must stay a power of two so that mask_ picks a slot; shortMask_ keeps a state's
// own bytes, for example 0xFFFFFF when bytes is 3.
StateSet::StateSet(std::size_t bytes)
    : bytes_(bytes),
      table_(1024, 0),
      exactFragments_(bytes <= 4),
      shortMask_(bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1),
      mask_(1023) {}

// Hashes whole words, then the tail in a zeroed word: a 12-byte state mixes bytes 0–7, then bytes
// 8–11 padded with zeros.
std::uint64_t StateSet::hashLong(const std::uint8_t* packed) const {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    std::size_t i = 0;
    for (; i + 8 <= bytes_; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, packed + i, 8);
        h = mix(h ^ w);
    }
    if (i < bytes_) {
        std::uint64_t w = 0;
        std::memcpy(&w, packed + i, bytes_ - i);
        h = mix(h ^ w);
    }
    return h;
}

// With exact fragments the state fits in 4 bytes, so its masked first word fits in the 32-bit
// fragment.
std::uint32_t StateSet::fragment(const std::uint8_t* packed, std::uint64_t h) const {
    if (!exactFragments_) return static_cast<std::uint32_t>(h >> 32);
    std::uint64_t w;
    std::memcpy(&w, packed, 8);
    return static_cast<std::uint32_t>(w & shortMask_);
}

bool StateSet::contains(const std::uint8_t* packed) const {
    std::uint64_t h = hash(packed);
    std::uint64_t f = fragment(packed, h);
    // The scan always reaches an empty slot, because insert() keeps the table at most three
    // quarters full.
    for (std::size_t slot = h & mask_;; slot = (slot + 1) & mask_) {
        std::uint64_t entry = table_[slot];
        if (entry == 0) return false;
        if ((entry >> 32) == f &&
            (exactFragments_ || std::memcmp(at(static_cast<std::uint32_t>(entry) - 1), packed, bytes_) == 0))
            return true;
    }
}

std::pair<std::uint32_t, bool> StateSet::insert(const std::uint8_t* packed, std::uint64_t h) {
    std::uint64_t f = fragment(packed, h);
    std::size_t slot = h & mask_;
    for (;; slot = (slot + 1) & mask_) {
        std::uint64_t entry = table_[slot];
        if (entry == 0) break;
        if ((entry >> 32) == f &&
            (exactFragments_ || std::memcmp(at(static_cast<std::uint32_t>(entry) - 1), packed, bytes_) == 0))
            return {static_cast<std::uint32_t>(entry) - 1, false};
    }
    // The index is stored plus one so that an entry of 0 marks an empty slot.
    std::uint32_t index = static_cast<std::uint32_t>(size_);
    // 8 bytes beyond the last state, so that hash() may read a whole word.
    if ((index & blockMask) == 0)
        blocks_.emplace_back(new std::uint8_t[(static_cast<std::size_t>(blockMask) + 1) * (bytes_ ? bytes_ : 1) + 8]());
    std::uint8_t* to = blocks_.back().get() + static_cast<std::size_t>(index & blockMask) * bytes_;
    if (bytes_ <= 8) {
        // A whole word: the padding after the block's last state takes the rest.
        std::uint64_t w;
        std::memcpy(&w, packed, 8);
        // Writes up to 8 − bytes_ bytes past the state, into the next state's room or the padding.
        std::memcpy(to, &w, 8);
    } else {
        std::memcpy(to, packed, bytes_);
    }
    table_[slot] = (f << 32) | (index + 1);
    ++size_;
    // At most three quarters full, so that probes stay short.
    if (size_ * 4 > table_.size() * 3) grow();
    return {index, true};
}

void StateSet::grow() {
    std::vector<std::uint64_t> bigger(table_.size() * 2, 0);
    std::size_t mask = bigger.size() - 1;
    for (std::uint64_t entry : table_) {
        if (entry == 0) continue;
        // An exact fragment is the state: no need to fetch it from the blocks.
        std::uint8_t own[8] = {};  // whole words for hash()
        std::uint32_t f = static_cast<std::uint32_t>(entry >> 32);
        // The fragment holds the whole state, so the entry is placed again from it without reading
        // the blocks.
        if (exactFragments_) std::memcpy(own, &f, sizeof f);
        const std::uint8_t* state = exactFragments_ ? own : at(static_cast<std::uint32_t>(entry) - 1);
        std::size_t slot = hash(state) & mask;
        while (bigger[slot] != 0) slot = (slot + 1) & mask;
        bigger[slot] = entry;
    }
    table_.swap(bigger);
    mask_ = mask;
}

// Counts whole blocks, including their unfilled states, but not their 8 bytes of padding.
std::size_t StateSet::memoryBytes() const {
    return blocks_.size() * (static_cast<std::size_t>(blockMask) + 1) * bytes_ + table_.size() * sizeof(std::uint64_t);
}

}  // namespace quorvel::verify
