#include "verify/state_set.h"

#include <cstring>

namespace quorvel::verify {
namespace {

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

}  // namespace

StateSet::StateSet(std::size_t bytes) : bytes_(bytes), table_(1024, 0), mask_(1023) {}

std::uint64_t StateSet::hash(const std::uint8_t* packed) const {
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

std::pair<std::uint32_t, bool> StateSet::insert(const std::uint8_t* packed) {
    std::size_t slot = hash(packed) & mask_;
    for (;;) {
        std::uint32_t entry = table_[slot];
        if (entry == 0) break;
        if (std::memcmp(at(entry - 1), packed, bytes_) == 0) return {entry - 1, false};
        slot = (slot + 1) & mask_;
    }
    std::uint32_t index = static_cast<std::uint32_t>(size_);
    if ((index & blockMask) == 0)
        blocks_.emplace_back(new std::uint8_t[(static_cast<std::size_t>(blockMask) + 1) * (bytes_ ? bytes_ : 1)]);
    if (bytes_) std::memcpy(blocks_.back().get() + static_cast<std::size_t>(index & blockMask) * bytes_, packed, bytes_);
    table_[slot] = index + 1;
    ++size_;
    // At most three quarters full, so that probes stay short.
    if (size_ * 4 > table_.size() * 3) grow();
    return {index, true};
}

bool StateSet::contains(const std::uint8_t* packed) const {
    for (std::size_t slot = hash(packed) & mask_;; slot = (slot + 1) & mask_) {
        std::uint32_t entry = table_[slot];
        if (entry == 0) return false;
        if (std::memcmp(at(entry - 1), packed, bytes_) == 0) return true;
    }
}

void StateSet::grow() {
    std::vector<std::uint32_t> bigger(table_.size() * 2, 0);
    std::size_t mask = bigger.size() - 1;
    for (std::uint32_t entry : table_) {
        if (entry == 0) continue;
        std::size_t slot = hash(at(entry - 1)) & mask;
        while (bigger[slot] != 0) slot = (slot + 1) & mask;
        bigger[slot] = entry;
    }
    table_.swap(bigger);
    mask_ = mask;
}

std::size_t StateSet::memoryBytes() const {
    return blocks_.size() * (static_cast<std::size_t>(blockMask) + 1) * bytes_ + table_.size() * sizeof(std::uint32_t);
}

}  // namespace quorvel::verify
