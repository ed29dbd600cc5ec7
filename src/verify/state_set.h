// The visited states of a search: packed states of one fixed size, kept in
// the order they were found (so that the breadth-first frontier is simply
// the states after the one being expanded), with an open-addressing hash
// index over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace quorvel::verify {

class StateSet {
public:
    explicit StateSet(std::size_t bytes);

    // The index of the state, and whether it was new. `packed` holds
    // bytes() bytes, readable up to a whole 8-byte word. Throws
    // std::bad_alloc when memory runs out.
    std::pair<std::uint32_t, bool> insert(const std::uint8_t* packed) { return insert(packed, hash(packed)); }
    std::pair<std::uint32_t, bool> insert(const std::uint8_t* packed, std::uint64_t hash);

    std::uint64_t hash(const std::uint8_t* packed) const {
        if (bytes_ > 8) return hashLong(packed);
        // One word, the bytes past the state's masked off.
        std::uint64_t w;
        std::memcpy(&w, packed, 8);
        return mix(0x9e3779b97f4a7c15ULL ^ (w & shortMask_));
    }
    // Asks for the table's cache line where a state of this hash goes, so
    // that a batch of inserts waits for memory once rather than each time.
    void prefetch(std::uint64_t hash) const { __builtin_prefetch(&table_[hash & mask_]); }

    bool contains(const std::uint8_t* packed) const;

    const std::uint8_t* at(std::uint32_t index) const {
        return blocks_[index >> blockBits].get() + static_cast<std::size_t>(index & blockMask) * bytes_;
    }
    std::size_t size() const { return size_; }
    std::size_t bytes() const { return bytes_; }
    // What the set holds in memory: the states and the index.
    std::size_t memoryBytes() const;

private:
    static constexpr unsigned blockBits = 16;
    static constexpr std::uint32_t blockMask = (1u << blockBits) - 1;

    static std::uint64_t mix(std::uint64_t h) {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return h;
    }
    std::uint64_t hashLong(const std::uint8_t* packed) const;
    std::uint32_t fragment(const std::uint8_t* packed, std::uint64_t hash) const;
    void grow();

    std::size_t bytes_;
    std::size_t size_ = 0;
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    // Per slot: index + 1 in the low half (0: empty), and in the high half
    // a fragment of the state that mostly spares a look at the stored
    // bytes: the packed state itself when it fits in 4 bytes (then equal
    // fragments mean equal states), else 32 bits of its hash.
    std::vector<std::uint64_t> table_;
    bool exactFragments_;
    std::uint64_t shortMask_;  // the bytes of a state of at most 8 bytes
    std::size_t mask_ = 0;
};

}  // namespace quorvel::verify
