// The states a search has seen, for membership only (the search's queue
// holds the states themselves). A state of up to 20 bits is a bit of a
// bitmap over every value the state can take; one of up to 64 bits goes
// into a CompactTable in a few bits, until the table would be bigger than
// that bitmap (a search that reaches most of its state space), when the
// set becomes the bitmap; a wider state goes into a WideTable, whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "verify/exact/compact_table.h"
#include "verify/exact/state_layout.h"
#include "verify/exact/wide_table.h"

namespace quorvel::verify {

class VisitedSet {
public:
    // A bitmap of 2^20 bits is 128 KiB: cheap to clear for any search.
    static constexpr unsigned bitmapBits = 20;

    explicit VisitedSet(const StateLayout& layout)
        : bitmap_(layout.words() == 1 && layout.bits() <= bitmapBits),
          compact_(static_cast<unsigned>(layout.words() == 1 && !bitmap_ ? layout.bits() : 1)),
          wide_(layout.words() == 1 ? nullptr : std::make_unique<WideTable>(layout.bytes())),
          // Past 2^40 bits a bitmap is never the smaller.
          bitmapBytes_(layout.words() == 1 && layout.bits() <= 40 ? ((std::size_t{1} << layout.bits()) / 64 + 1) * 8 : ~std::size_t{0}) {
        if (bitmap_) bits_.assign(bitmapBytes_ / 8, 0);
    }

    // Whether hash() is the state itself, with nothing to prefetch.
    bool direct() const { return bitmap_; }

    // `words` is a packed state, its bits past the layout's zero.
    std::uint64_t hash(const std::uint64_t* words) const {
        if (bitmap_) return words[0];
        return wide_ ? wide_->hash(words) : compact_.scramble(words[0]);
    }
    void prefetch(std::uint64_t h) const {
        if (bitmap_) return;
        if (wide_) wide_->prefetch(h);
        else compact_.prefetch(h);
    }
    // Whether the state was new; throws std::bad_alloc when memory runs out.
    // In a bitmap the state is its own place: `h` may be a hash from
    // before the set became one.
    bool insert(const std::uint64_t* words, std::uint64_t h) {
        if (bitmap_) {
            std::uint64_t& w = bits_[words[0] >> 6];
            std::uint64_t bit = std::uint64_t{1} << (words[0] & 63);
            if (w & bit) return false;
            w |= bit;
            ++size_;
            return true;
        }
        if (wide_) return wide_->insert(words, h);
        if (!compact_.insert(h)) return false;
        if (compact_.memoryBytes() > bitmapBytes_) becomeBitmap();
        return true;
    }
    bool contains(const std::uint64_t* words) const {
        if (bitmap_) return (bits_[words[0] >> 6] >> (words[0] & 63)) & 1;
        return wide_ ? wide_->contains(words) : compact_.contains(compact_.scramble(words[0]));
    }
    std::size_t size() const {
        if (bitmap_) return size_;
        return wide_ ? wide_->size() : compact_.size();
    }
    std::size_t memoryBytes() const {
        if (bitmap_) return bits_.size() * sizeof(std::uint64_t);
        return wide_ ? wide_->memoryBytes() : compact_.memoryBytes();
    }

private:
    void becomeBitmap() {
        bits_.assign(bitmapBytes_ / 8, 0);
        compact_.forEachKey([&](std::uint64_t key) { bits_[key >> 6] |= std::uint64_t{1} << (key & 63); });
        size_ = compact_.size();
        compact_ = CompactTable(1);
        bitmap_ = true;
    }

    bool bitmap_;
    std::vector<std::uint64_t> bits_;
    std::size_t size_ = 0;
    CompactTable compact_;
    std::unique_ptr<WideTable> wide_;
    std::size_t bitmapBytes_;  // of a bitmap over every value of the state
};

}  // namespace quorvel::verify
