#include "verify/exact/compact_table.h"

namespace quorvel::verify {
namespace {

// Slots to start with: small, so that a query of a few states costs little.
constexpr unsigned firstHomeBits = 8;
// Robin Hood probing keeps distances short even this full.
constexpr double maxLoad = 0.8;
constexpr unsigned distanceFieldBits = 6;

}  // namespace

namespace {

// The inverse of an odd number modulo 2^64, by Newton's iteration: each
// step doubles the bits that are right, from the three of x itself.
constexpr std::uint64_t inverse(std::uint64_t x) {
    std::uint64_t y = x;
    for (int i = 0; i < 5; ++i) y *= 2 - x * y;
    return y;
}

}  // namespace

std::uint64_t CompactTable::unscramble(std::uint64_t h) const {
    // h ^ (h >> s) is undone from the top, s more bits right each round.
    auto unshift = [&](std::uint64_t y) {
        std::uint64_t x = y;
        for (unsigned done = shift_; done < bits_; done += shift_) x = y ^ (x >> shift_);
        return x;
    };
    std::uint64_t x = unshift(h);
    x = (x * inverse(second)) & keyMask_;
    x = unshift(x);
    x = (x * inverse(first)) & keyMask_;
    return unshift(x);
}

CompactTable::CompactTable(unsigned bits)
    : bits_(bits < 1 ? 1 : bits),
      shift_((bits_ + 1) / 2),
      keyMask_(bits_ >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits_) - 1) {
    shape(bits_ < firstHomeBits ? bits_ : firstHomeBits);
}

void CompactTable::shape(unsigned homeBits) {
    homeBits_ = homeBits;
    remainderBits_ = bits_ - homeBits;
    // Every key has a home of its own once there are as many slots as
    // keys: then the distance is always 0 and one bit marks the slot used.
    distanceBits_ = remainderBits_ == 0 ? 1 : distanceFieldBits;
    width_ = remainderBits_ + distanceBits_;
    slotMask_ = width_ >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width_) - 1;
    maxDistance_ = (std::uint64_t{1} << distanceBits_) - 2;
    std::uint64_t slots = std::uint64_t{1} << homeBits;
    indexMask_ = slots - 1;
    limit_ = remainderBits_ == 0 ? static_cast<std::size_t>(slots) : static_cast<std::size_t>(static_cast<double>(slots) * maxLoad);
    // One word more, so that a slot read may always look at the next word.
    words_.assign(static_cast<std::size_t>((slots * width_ + 63) / 64 + 1), 0);
}

bool CompactTable::contains(std::uint64_t h) const {
    std::uint64_t remainder = h & ((std::uint64_t{1} << remainderBits_) - 1);
    std::uint64_t at = home(h);
    for (std::uint64_t d = 0;; ++d, at = (at + 1) & indexMask_) {
        std::uint64_t e = slot(at);
        if (e == 0) return false;
        std::uint64_t ed = (e & ((std::uint64_t{1} << distanceBits_) - 1)) - 1;
        // Robin Hood order: a key of this home would have come before an
        // entry nearer its own home.
        if (ed < d) return false;
        if (ed == d && (e >> distanceBits_) == remainder) return true;
    }
}

bool CompactTable::insert(std::uint64_t h) {
    std::uint64_t remainder = h & ((std::uint64_t{1} << remainderBits_) - 1);
    std::uint64_t at = home(h);
    std::uint64_t d = 0;
    for (;; ++d, at = (at + 1) & indexMask_) {
        std::uint64_t e = slot(at);
        if (e == 0) break;
        std::uint64_t ed = (e & ((std::uint64_t{1} << distanceBits_) - 1)) - 1;
        if (ed < d) break;
        if (ed == d && (e >> distanceBits_) == remainder) return false;
    }
    if (size_ >= limit_) {
        grow();
        return insert(h);
    }
    std::uint64_t leftOut;
    ++size_;
    if (!place(at, remainder, d, leftOut)) {
        // Some key's distance would not fit: it is out of the table until
        // the table is bigger.
        --size_;
        grow();
        insert(leftOut);
    }
    return true;
}

bool CompactTable::place(std::uint64_t at, std::uint64_t remainder, std::uint64_t d, std::uint64_t& leftOut) {
    std::uint64_t distanceMask = (std::uint64_t{1} << distanceBits_) - 1;
    for (;; ++d, at = (at + 1) & indexMask_) {
        if (d > maxDistance_) {
            leftOut = (((at - d) & indexMask_) << remainderBits_) | remainder;
            return false;
        }
        std::uint64_t e = slot(at);
        if (e == 0) {
            setSlot(at, (remainder << distanceBits_) | (d + 1));
            return true;
        }
        std::uint64_t ed = (e & distanceMask) - 1;
        if (ed < d) {
            // The nearer entry makes way and goes on in our place.
            setSlot(at, (remainder << distanceBits_) | (d + 1));
            remainder = e >> distanceBits_;
            d = ed;
        }
    }
}

void CompactTable::grow() {
    // The old slots are read straight into the new table, so growing
    // needs the two tables and nothing per key.
    std::vector<std::uint64_t> old;
    old.swap(words_);
    CompactTable from(*this);
    from.words_.swap(old);
    std::uint64_t distanceMask = (std::uint64_t{1} << from.distanceBits_) - 1;
    for (unsigned homeBits = homeBits_ + 1;; ++homeBits) {
        shape(homeBits < bits_ ? homeBits : bits_);
        size_ = 0;
        bool placed = true;
        for (std::uint64_t i = 0; placed && i <= from.indexMask_; ++i) {
            std::uint64_t e = from.slot(i);
            if (e == 0) continue;
            std::uint64_t d = (e & distanceMask) - 1;
            std::uint64_t h = (((i - d) & from.indexMask_) << from.remainderBits_) | (e >> from.distanceBits_);
            std::uint64_t leftOut;
            placed = place(home(h), h & ((std::uint64_t{1} << remainderBits_) - 1), 0, leftOut);
            size_ += placed;
        }
        if (placed) return;
    }
}

}  // namespace quorvel::verify
