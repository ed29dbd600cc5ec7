// A set of keys of at most 64 bits that stores each in fewer bits than the
// key itself: a key is first scrambled by a bijection of its b bits, the
// top bits of the result choose its home slot, and only the rest (the
// remainder) is stored, with its distance from home. Two keys with the
// same home and remainder are the same key, because the scrambling is a
// bijection. Slots are packed w = remainder + distance bits each in
// 64-bit words; probing is linear, in Robin Hood order, so the keys of one
// home sit together and a search stops at the first slot nearer its own.
//
// For the 24-bit states of a network of eight reactants of six levels this
// holds 1.6 million states in 9 bits each, where the states themselves take
// 24 and a table of their indexes 64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel::verify {

class CompactTable {
public:
    // Keys of `bits` bits (1 to 64); keys must be below 2^bits.
    explicit CompactTable(unsigned bits);

    // The scrambled key, which insert() and prefetch() take.
    std::uint64_t scramble(std::uint64_t key) const {
        std::uint64_t h = key;
        h ^= h >> shift_;
        h = (h * first) & keyMask_;
        h ^= h >> shift_;
        h = (h * second) & keyMask_;
        h ^= h >> shift_;
        return h;
    }
    // The key a scrambled key came from.
    std::uint64_t unscramble(std::uint64_t h) const;

    // Calls f(key) for every key in the table, in no particular order.
    template <class F>
    void forEachKey(F f) const {
        std::uint64_t distanceMask = (std::uint64_t{1} << distanceBits_) - 1;
        for (std::uint64_t i = 0; i <= indexMask_; ++i) {
            std::uint64_t e = slot(i);
            if (e == 0) continue;
            std::uint64_t d = (e & distanceMask) - 1;
            f(unscramble((((i - d) & indexMask_) << remainderBits_) | (e >> distanceBits_)));
        }
    }

    // Asks for the cache line of the scrambled key's home slot.
    void prefetch(std::uint64_t h) const { __builtin_prefetch(&words_[(home(h) * width_) >> 6]); }

    // Whether the scrambled key was new. Throws std::bad_alloc when the
    // table cannot grow.
    bool insert(std::uint64_t h);
    bool contains(std::uint64_t h) const;

    std::size_t size() const { return size_; }
    std::size_t memoryBytes() const { return words_.size() * sizeof(std::uint64_t); }

private:
    // Odd, so that multiplying by them is a bijection modulo 2^bits.
    static constexpr std::uint64_t first = 0xbf58476d1ce4e5b9ULL, second = 0x94d049bb133111ebULL;

    std::uint64_t home(std::uint64_t h) const { return h >> remainderBits_; }
    std::uint64_t slot(std::uint64_t i) const {
        std::uint64_t bit = i * width_;
        std::size_t w = static_cast<std::size_t>(bit >> 6);
        unsigned off = static_cast<unsigned>(bit & 63);
        std::uint64_t v = words_[w] >> off;
        if (off + width_ > 64) v |= words_[w + 1] << (64 - off);
        return v & slotMask_;
    }
    void setSlot(std::uint64_t i, std::uint64_t v) {
        std::uint64_t bit = i * width_;
        std::size_t w = static_cast<std::size_t>(bit >> 6);
        unsigned off = static_cast<unsigned>(bit & 63);
        words_[w] = (words_[w] & ~(slotMask_ << off)) | (v << off);
        if (off + width_ > 64) {
            unsigned low = 64 - off;
            words_[w + 1] = (words_[w + 1] & ~(slotMask_ >> low)) | (v >> low);
        }
    }
    // Sizes the table for 2^homeBits slots (empty).
    void shape(unsigned homeBits);
    // Places an absent key at `at`, `distance` from its home, moving
    // nearer entries on; false when some distance would overflow, with
    // the key left out of the table in `leftOut` (the table must grow).
    bool place(std::uint64_t at, std::uint64_t remainder, std::uint64_t distance, std::uint64_t& leftOut);
    void grow();

    unsigned bits_;
    unsigned shift_;
    std::uint64_t keyMask_;
    unsigned homeBits_ = 0, remainderBits_ = 0, distanceBits_ = 0, width_ = 0;
    std::uint64_t slotMask_ = 0, indexMask_ = 0, maxDistance_ = 0;
    std::size_t size_ = 0, limit_ = 0;
    std::vector<std::uint64_t> words_;
};

}  // namespace quorvel::verify
