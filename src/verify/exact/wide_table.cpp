/*
 * Sizes, fills and doubles the WideTable: shape() empties it at a power-of-two slot count,
 * insert() grows only when a new state meets the limit, and grow() places every used record again
 * in a table twice the size.
 */
#include "verify/exact/wide_table.h"

namespace quorvel::verify {

WideTable::WideTable(std::size_t bytes) : bytes_(bytes), words_((bytes + 7) / 8) { shape(256); }

void WideTable::shape(std::size_t slots) {
    mask_ = slots - 1;
    // Three quarters of the slots: 256 slots allow 192 states before the next new state grows the
    // table.
    limit_ = slots / 4 * 3;
    records_.assign(slots * bytes_, 0);
    used_.assign(slots / 64 + 1, 0);
    size_ = 0;
}

bool WideTable::contains(const std::uint64_t* words) const { return used(find(words, hash(words))); }

bool WideTable::insert(const std::uint64_t* words, std::uint64_t h) {
    std::size_t slot = find(words, h);
    if (used(slot)) return false;
    if (size_ >= limit_) {
        grow();
        // The mask has doubled, so the slot found before growing no longer holds; the state is
        // looked up again.
        slot = find(words, h);
    }
    std::memcpy(&records_[slot * bytes_], words, bytes_);
    used_[slot >> 6] |= std::uint64_t{1} << (slot & 63);
    ++size_;
    return true;
}

void WideTable::grow() {
    std::vector<std::uint8_t> records;
    std::vector<std::uint64_t> used;
    records.swap(records_);
    used.swap(used_);
    std::size_t slots = mask_ + 1;
    shape(slots * 2);
    std::vector<std::uint64_t> words(words_, 0);
    for (std::size_t i = 0; i < slots; ++i) {
        if (!((used[i >> 6] >> (i & 63)) & 1)) continue;
        // Copied into a zeroed buffer of whole words, since hash reads whole words and a record
        // holds only bytes_.
        std::memcpy(words.data(), &records[i * bytes_], bytes_);
        std::size_t slot = find(words.data(), hash(words.data()));
        std::memcpy(&records_[slot * bytes_], words.data(), bytes_);
        used_[slot >> 6] |= std::uint64_t{1} << (slot & 63);
        ++size_;
    }
}

}  // namespace quorvel::verify
