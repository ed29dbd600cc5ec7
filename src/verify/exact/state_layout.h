// How a state is stored: the int slots that some transition changes, each
// in as few bits as its reachable range needs, packed into 64-bit words
// (no field crosses a word) and kept as the words' first bytes(). Slots
// nothing changes are not stored; unpacking leaves them as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "verify/model/model.h"
#include "verify/exact/range_analysis.h"

namespace quorvel::verify {

class StateLayout {
public:
    StateLayout(const Model& model, const std::vector<Interval>& ranges);

    // Bytes of one stored state.
    std::size_t bytes() const { return bytes_; }
    std::size_t words() const { return words_; }
    std::size_t bits() const { return bits_; }

    // `into` has words() words; the bytes past bytes() stay zero.
    void pack(const std::int32_t* ints, std::uint64_t* into) const;
    void unpack(const std::uint64_t* from, std::int32_t* ints) const;

    // Where a slot sits in the packed words; mask 0 for a slot not stored.
    struct Place {
        std::uint32_t word = 0;
        std::uint32_t shift = 0;
        std::uint64_t mask = 0;
        std::int64_t low = 0;
    };
    Place place(std::uint32_t slot) const {
        std::int32_t f = fieldOf_[slot];
        if (f < 0) return Place{0, 0, 0, low_[slot]};
        const Field& field = fields_[static_cast<std::size_t>(f)];
        return Place{field.word, field.shift, field.mask, field.low};
    }
    std::int64_t low(std::uint32_t slot) const { return low_[slot]; }
    std::int64_t high(std::uint32_t slot) const { return high_[slot]; }

    // Whether `value` fits the stored range of `slot` (always, for a slot
    // that is not stored: nothing writes it).
    bool fits(std::uint32_t slot, std::int64_t value) const {
        return value >= low_[slot] && value <= high_[slot];
    }

private:
    struct Field {
        std::uint32_t slot;
        std::uint32_t word;
        std::uint32_t shift;
        std::uint64_t mask;
        std::int64_t low;
    };
    std::vector<Field> fields_;
    std::vector<std::int32_t> fieldOf_;  // per slot, into fields_, or -1
    std::vector<std::int64_t> low_, high_;
    std::size_t words_ = 1;
    std::size_t bytes_ = 0;
    std::size_t bits_ = 0;
};

}  // namespace quorvel::verify
