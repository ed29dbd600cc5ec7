// The visited set for states wider than 64 bits: each state stored whole
// in its slot (linear probing, at most three quarters full), one bit per
// slot saying it is used, since any bytes are a state. One look at memory
// finds a state or its absence, and nothing but the states is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quorvel::verify {

class WideTable {
public:
    // States of `bytes` bytes, given as whole words zero past them.
    explicit WideTable(std::size_t bytes);

    std::uint64_t hash(const std::uint64_t* words) const {
        std::uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (std::size_t w = 0; w < words_; ++w) h = mix(h ^ words[w]);
        return h;
    }
    void prefetch(std::uint64_t h) const { __builtin_prefetch(&records_[(h & mask_) * bytes_]); }

    // Whether the state was new. Throws std::bad_alloc when the table
    // cannot grow.
    bool insert(const std::uint64_t* words, std::uint64_t h);
    bool contains(const std::uint64_t* words) const;

    std::size_t size() const { return size_; }
    std::size_t memoryBytes() const { return records_.size() + used_.size() * sizeof(std::uint64_t); }

private:
    static std::uint64_t mix(std::uint64_t h) {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return h;
    }
    bool used(std::size_t slot) const { return (used_[slot >> 6] >> (slot & 63)) & 1; }
    // The slot holding the state, or the empty slot where it would go.
    std::size_t find(const std::uint64_t* words, std::uint64_t h) const {
        for (std::size_t slot = h & mask_;; slot = (slot + 1) & mask_)
            if (!used(slot) || std::memcmp(&records_[slot * bytes_], words, bytes_) == 0) return slot;
    }
    void shape(std::size_t slots);
    void grow();

    std::size_t bytes_, words_;
    std::size_t mask_ = 0, size_ = 0, limit_ = 0;
    std::vector<std::uint8_t> records_;
    std::vector<std::uint64_t> used_;
};

}  // namespace quorvel::verify
