// The search's fast path for models whose state packs into one 64-bit
// word and whose every transition is bounds and constant updates (every
// model quorvel writes): guards are tested and successors made on the
// packed word itself, with nothing unpacked and nothing interpreted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "verify/model/model.h"
#include "verify/exact/state_layout.h"
#include "verify/exact/transition_plan.h"

namespace quorvel::verify {

// A field of the packed word lies in [low, low + span]: with the field's
// mask, low and span all shifted into its place, as unsigned arithmetic,
// (word & mask) - low <= span. (A field below low wraps past any span.)
struct PackedBound {
    std::uint64_t mask;
    std::uint64_t low;
    std::uint64_t span;
    bool holds(std::uint64_t word) const { return (word & mask) - low <= span; }
};

// The conjunction of a guard's bounds on the packed word, one per field,
// after those the field's range always meets are dropped. False when the
// bounds cannot be put on the word (a state of more than one word);
// `never` is set when no reachable value meets them.
bool packBounds(const std::vector<Bound>& bounds, const StateLayout& layout, std::vector<PackedBound>& into, bool& never);

class PackedTransitions {
public:
    PackedTransitions(const Model& model, const std::vector<TransitionPlan>& plans, const StateLayout& layout);

    // Whether every transition has a packed form.
    bool usable() const { return usable_; }

    // Marks, in `which`, a transition whose update leaves its field's
    // stored range: the caller's slow path makes that successor (and
    // reports the fault).
    static constexpr std::uint32_t slow = 0x80000000u;

    // The successors of `word` by its enabled transitions in file order,
    // into `into` (room for transitions() words), their transitions into
    // `which`; returns their number. Writes up to transitions() words
    // whatever their number.
    std::size_t expand(std::uint64_t word, std::uint64_t* into, std::uint32_t* which) const {
        std::size_t n = 0;
#if defined(__SSE2__)
        if (!narrow_.empty()) {
            // A state of up to 32 bits: four bounds in one comparison of
            // four lanes (unsigned, by flipping the sign bits).
            const __m128i w = _mm_set1_epi32(static_cast<int>(word));
            const __m128i sign = _mm_set1_epi32(static_cast<int>(0x80000000u));
            for (const Narrow& e : narrow_) {
                __m128i offset = _mm_sub_epi32(_mm_and_si128(w, _mm_load_si128(reinterpret_cast<const __m128i*>(e.mask))),
                                               _mm_load_si128(reinterpret_cast<const __m128i*>(e.low)));
                __m128i over = _mm_cmpgt_epi32(_mm_xor_si128(offset, sign), _mm_load_si128(reinterpret_cast<const __m128i*>(e.span)));
                into[n] = ((word & e.keep) | e.set) + e.add;
                which[n] = e.transition;
                n += _mm_movemask_epi8(over) == 0;
            }
            return n;
        }
#endif
        if (lean_) {
            // Every successor written, and kept by counting it only when
            // enabled: no branch on the guard to mispredict.
            for (const Entry& e : entries_) {
                bool enabled = ((word & e.mask[0]) - e.low[0] <= e.span[0]) & ((word & e.mask[1]) - e.low[1] <= e.span[1]) &
                               ((word & e.mask[2]) - e.low[2] <= e.span[2]);
                into[n] = ((word & e.keep) | e.set) + e.add;
                which[n] = e.transition;
                n += enabled;
            }
            return n;
        }
        for (const Entry& e : entries_) {
            // The first bounds all at once, without a branch each.
            bool enabled = ((word & e.mask[0]) - e.low[0] <= e.span[0]) & ((word & e.mask[1]) - e.low[1] <= e.span[1]) &
                           ((word & e.mask[2]) - e.low[2] <= e.span[2]);
            if (!enabled) continue;
            for (std::uint32_t b = e.moreBegin; b < e.moreEnd; ++b)
                if (!bounds_[b].holds(word)) {
                    enabled = false;
                    break;
                }
            if (!enabled) continue;
            // Where the guard's bounds keep every update inside its field,
            // the successor is one mask and one addition.
            if (e.proven) {
                into[n] = ((word & e.keep) | e.set) + e.add;
                which[n++] = e.transition;
                continue;
            }
            std::uint64_t next = word;
            bool fits = !e.alwaysSlow;
            for (std::uint32_t u = e.updatesBegin; u < e.updatesEnd; ++u) {
                const PackedUpdate& up = updates_[u];
                std::uint64_t value = up.set ? up.value : ((next >> up.shift) & up.mask) + up.value;
                fits = fits && value <= up.max;
                next = (next & ~(up.mask << up.shift)) | ((value & up.mask) << up.shift);
            }
            into[n] = next;
            which[n++] = e.transition | (fits ? 0 : slow);
        }
        return n;
    }

    std::size_t transitions() const { return entries_.size(); }
    // Whether expand() may mark a successor slow.
    bool maySlow() const { return maySlow_; }

private:
    // A field set to `value`, or with `value` added (as unsigned, wrapping
    // for a negative constant); the result must not pass `max`.
    struct PackedUpdate {
        std::uint32_t shift;
        std::uint64_t mask;
        bool set;
        std::uint64_t value;
        std::uint64_t max;
    };
    static constexpr std::size_t inlineBounds = 3;
    struct Entry {
        // The guard's first bounds (a bound not used always holds) and
        // the rest in bounds_.
        std::uint64_t mask[inlineBounds] = {0, 0, 0};
        std::uint64_t low[inlineBounds] = {0, 0, 0};
        std::uint64_t span[inlineBounds] = {~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}};
        std::uint32_t moreBegin = 0, moreEnd = 0;
        // The successor as ((word & keep) | set) + add, when every update
        // is known to fit.
        std::uint64_t keep = ~std::uint64_t{0}, set = 0, add = 0;
        bool proven = false;
        bool alwaysSlow = false;  // an update no stored value takes
        std::uint32_t transition = 0;
        std::uint32_t updatesBegin = 0, updatesEnd = 0;  // into updates_
    };
    static bool proveFits(Entry& e, const std::vector<PackedBound>& bounds, const std::vector<PackedUpdate>& updates);

    std::vector<PackedBound> bounds_;

    std::vector<Entry> entries_;
    std::vector<PackedUpdate> updates_;
    bool usable_ = false;
    bool maySlow_ = false;
    bool lean_ = false;  // every entry proven, with its bounds inline
#if defined(__SSE2__)
    // The lean entries again, for a state of up to 32 bits with at most
    // four bounds a guard; else empty.
    struct alignas(16) Narrow {
        std::uint32_t mask[4], low[4];
        std::uint32_t span[4];  // with the sign bit flipped
        std::uint64_t keep, set, add;
        std::uint32_t transition;
    };
    std::vector<Narrow> narrow_;
    void makeNarrow(const std::vector<std::vector<PackedBound>>& guards);
#endif
};

}  // namespace quorvel::verify
