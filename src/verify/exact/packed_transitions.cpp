/*
 * Builds a one-word form of each transition for layouts that fit a state in a single 64-bit word.
 * Each guard becomes masked bound tests on fields of the word, and each transition's updates
 * become a keep mask, bits to set and an amount to add. packBounds turns per-slot intervals into
 * those tests, and the constructor gives each transition that can fire an Entry. proveFits decides
 * whether the entry's additions can run on the whole word without leaving their fields. With SSE2,
 * an all-proven table over at most 32 bits also gets a narrow copy.
 */
#include "verify/exact/packed_transitions.h"

#include <algorithm>

namespace quorvel::verify {

bool packBounds(const std::vector<Bound>& bounds, const StateLayout& layout, std::vector<PackedBound>& into, bool& never) {
    never = false;
    // Only a one-word layout has packed bounds; returning false leaves `into` untouched.
    if (layout.words() != 1) return false;
    // A bound with low above high never holds, so the whole conjunction never does.
    for (const Bound& b : bounds)
        if (b.low > b.high) {
            never = true;
            return true;
        }
    std::vector<Bound> sorted = bounds;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Bound& a, const Bound& b) { return a.slot < b.slot; });
    // Bounds on one slot are intersected with each other and with the slot's stored range, giving
    // at most one test per slot. An empty intersection sets never, but the loop continues.
    for (std::size_t i = 0; i < sorted.size();) {
        std::uint32_t slot = sorted[i].slot;
        std::int64_t rangeLow = layout.low(slot), rangeHigh = layout.high(slot);
        std::int64_t low = rangeLow, high = rangeHigh;
        for (; i < sorted.size() && sorted[i].slot == slot; ++i) {
            low = std::max(low, sorted[i].low);
            high = std::min(high, sorted[i].high);
        }
        if (low > high) {
            never = true;
            continue;
        }
        // Every value the slot takes meets it (so too a slot not stored,
        // whose one value is both ends of its range).
        if (low == rangeLow && high == rangeHigh) continue;
        StateLayout::Place place = layout.place(slot);
        // Tests are on offsets from the range's low end. A range [-2,5] and a bound [0,3] store
        // low 2 and span 3, both shifted into the field.
        into.push_back(PackedBound{place.mask << place.shift, static_cast<std::uint64_t>(low - rangeLow) << place.shift,
                                   static_cast<std::uint64_t>(high - low) << place.shift});
    }
    return true;
}

bool PackedTransitions::proveFits(Entry& e, const std::vector<PackedBound>& bounds, const std::vector<PackedUpdate>& updates) {
    for (std::uint32_t u = e.updatesBegin; u < e.updatesEnd; ++u) {
        const PackedUpdate& up = updates[u];
        std::uint64_t field = up.mask << up.shift;
        // A written field drops out of keep, and a set one takes its offset in set.
        e.keep &= ~field;
        if (up.set) {
            e.set |= up.value << up.shift;  // checked against its field when made
            continue;
        }
        // The field's values the guard allows, and where the addition takes them.
        std::uint64_t low = 0, high = up.max;
        // packBounds leaves at most one test per slot, so at most one bound narrows this field's
        // values from 0..max.
        for (const PackedBound& b : bounds)
            if (b.mask == field) {
                low = b.low >> up.shift;
                high = (b.low + b.span) >> up.shift;
            }
        auto add = static_cast<std::int64_t>(up.value);
        // With max 7, guard offsets 0..5 and add 2, the values reach at most 7 and the entry is
        // proven; add 3 would reach 8 and leaves it unproven.
        if (static_cast<std::int64_t>(low) + add < 0 || static_cast<std::int64_t>(high) + add > static_cast<std::int64_t>(up.max))
            return false;
        // The field keeps its old value and the addition is carried out on
        // the whole word: no borrow or carry leaves the field.
        e.keep |= field;
        e.add += static_cast<std::uint64_t>(add) << up.shift;
    }
    return true;
}

PackedTransitions::PackedTransitions(const Model& model, const std::vector<TransitionPlan>& plans, const StateLayout& layout) {
    if (layout.words() != 1) return;
    std::vector<std::vector<PackedBound>> guards;  // per entry
    for (std::uint32_t t = 0; t < model.transitions.size(); ++t) {
        const Transition& tr = model.transitions[t];
        const TransitionPlan& plan = plans[t];
        // A transition without a packed plan ends construction before usable_ is set.
        if (!plan.boundsOnly || !plan.updatesOnly) return;
        const Process& p = model.processes[tr.process];
        const Variable& location = model.variables[p.locationVariable];
        bool moving = location.assigned;
        // A process that never moves never leaves its initial location.
        if (!moving && tr.source != p.initial) continue;
        std::vector<Bound> guard = plan.bounds;
        // A moving process's transition also requires its location to equal the source.
        if (moving) guard.push_back(Bound{location.slot, tr.source, tr.source});
        std::vector<PackedBound> bounds;
        bool never;
        packBounds(guard, layout, bounds, never);
        // A guard that can never hold gets no entry.
        if (never) continue;
        Entry e;
        e.transition = t;
        for (std::size_t b = 0; b < bounds.size() && b < inlineBounds; ++b) {
            e.mask[b] = bounds[b].mask;
            e.low[b] = bounds[b].low;
            e.span[b] = bounds[b].span;
        }
        e.moreBegin = static_cast<std::uint32_t>(bounds_.size());
        if (bounds.size() > inlineBounds) bounds_.insert(bounds_.end(), bounds.begin() + inlineBounds, bounds.end());
        e.moreEnd = static_cast<std::uint32_t>(bounds_.size());
        e.updatesBegin = static_cast<std::uint32_t>(updates_.size());
        auto addUpdate = [&](std::uint32_t slot, bool set, std::int64_t value) {
            StateLayout::Place place = layout.place(slot);
            std::int64_t low = layout.low(slot), span = layout.high(slot) - low;
            if (place.mask == 0) {
                // Not stored: the one value it has is all it may take.
                e.alwaysSlow = e.alwaysSlow || (set ? value != low : value != 0);
                return;
            }
            // A set value outside the stored range cannot go into the field, so the entry takes
            // the slow path.
            if (set && (value < low || value - low > span)) {
                e.alwaysSlow = true;
                return;
            }
            // An addition keeps its raw amount, a negative one as two's-complement bits, which
            // proveFits casts back to signed.
            updates_.push_back(PackedUpdate{place.shift, place.mask, set,
                                            static_cast<std::uint64_t>(set ? value - low : value),
                                            static_cast<std::uint64_t>(span)});
        };
        for (const Update& u : plan.updates) addUpdate(model.variables[u.variable].slot, !u.add, u.value);
        if (moving) addUpdate(location.slot, true, tr.target);
        e.updatesEnd = static_cast<std::uint32_t>(updates_.size());
        e.proven = !e.alwaysSlow && proveFits(e, bounds, updates_);
        maySlow_ = maySlow_ || !e.proven;
        entries_.push_back(e);
        guards.push_back(std::move(bounds));
    }
    usable_ = true;
    // lean_ holds when every entry is proven and all of its bounds fit inline.
    lean_ = std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.proven && e.moreBegin == e.moreEnd; });
#if defined(__SSE2__)
    if (layout.bits() <= 32 && std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.proven; }))
        makeNarrow(guards);
#endif
}

#if defined(__SSE2__)
void PackedTransitions::makeNarrow(const std::vector<std::vector<PackedBound>>& guards) {
    std::vector<Narrow> narrow;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::vector<PackedBound>& bounds = guards[i];
        // Any guard with more than four tests leaves narrow_ unset for the whole table.
        if (bounds.size() > 4) return;
        Narrow n{};
        for (std::size_t b = 0; b < 4; ++b) {
            // A lane not used: mask 0, low 0, any offset within the span.
            std::uint64_t span = b < bounds.size() ? bounds[b].span : 0xffffffffu;
            n.mask[b] = b < bounds.size() ? static_cast<std::uint32_t>(bounds[b].mask) : 0;
            n.low[b] = b < bounds.size() ? static_cast<std::uint32_t>(bounds[b].low) : 0;
            // The span's top bit is flipped, the form in which a signed 32-bit comparison orders
            // values as unsigned ones. An unused lane compares 0 against the largest span, so it
            // always passes.
            n.span[b] = static_cast<std::uint32_t>(span) ^ 0x80000000u;
        }
        n.keep = entries_[i].keep;
        n.set = entries_[i].set;
        n.add = entries_[i].add;
        n.transition = entries_[i].transition;
        narrow.push_back(n);
    }
    narrow_ = std::move(narrow);
}
#endif

}  // namespace quorvel::verify
