/*
 * Packs int slots into bit fields of 64-bit words and back. The constructor gives each assigned
 * slot with more than one reachable value a field just wide enough for its range; pack and unpack
 * then touch only those fields, storing each value as its offset from the slot's low.
 */
#include "verify/exact/state_layout.h"

namespace quorvel::verify {

StateLayout::StateLayout(const Model& model, const std::vector<Interval>& ranges)
    : fieldOf_(model.intSlots, -1), low_(model.intSlots), high_(model.intSlots) {
    std::vector<bool> stored(model.intSlots, false);
    for (const Variable& v : model.variables)
        if (v.kind != VariableKind::Double && v.assigned) stored[v.slot] = true;
    std::uint32_t word = 0, used = 0;
    for (std::uint32_t slot = 0; slot < model.intSlots; ++slot) {
        low_[slot] = ranges[slot].low;
        high_[slot] = ranges[slot].high;
        // No field for a slot nothing assigns or whose range is one value; unpack leaves its int
        // untouched.
        if (!stored[slot] || ranges[slot].low == ranges[slot].high) continue;
        std::uint64_t span = static_cast<std::uint64_t>(ranges[slot].high - ranges[slot].low);
        std::uint32_t width = 0;
        while (width < 64 && (span >> width) != 0) ++width;
        // A field never crosses a word: one that would overflow starts the next word at shift 0.
        if (used + width > 64) {
            ++word;
            used = 0;
        }
        std::uint64_t mask = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
        fieldOf_[slot] = static_cast<std::int32_t>(fields_.size());
        fields_.push_back(Field{slot, word, used, mask, ranges[slot].low});
        used += width;
        bits_ += width;
    }
    words_ = word + 1;
    // Full words before the last plus the last word's bits rounded up: fields of 64 and 6 bits
    // give 8 + 1 = 9 bytes.
    bytes_ = word * 8 + (used + 7) / 8;
}

void StateLayout::pack(const std::int32_t* ints, std::uint64_t* into) const {
    // Cleared first, since each field is ORed in.
    for (std::size_t w = 0; w < words_; ++w) into[w] = 0;
    for (const Field& f : fields_)
        into[f.word] |= static_cast<std::uint64_t>(ints[f.slot] - f.low) << f.shift;
}

void StateLayout::unpack(const std::uint64_t* from, std::int32_t* ints) const {
    for (const Field& f : fields_)
        ints[f.slot] = static_cast<std::int32_t>(static_cast<std::int64_t>((from[f.word] >> f.shift) & f.mask) + f.low);
}

}  // namespace quorvel::verify
