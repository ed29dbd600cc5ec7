// What the runs of one model share, built once: every rate, guard and
// assignment in a fast form, and which rates (and which enabledness
// checks) a firing can change.
//
// The shapes the compiler found (program_shape.h), where they are the
// forms quorvel's templates give, are copied into flat records, each
// rate's terms next to each other, so that recomputing a rate reads two
// adjacent cache lines instead of following the model's scattered vectors:
// in large networks a firing's time goes mostly to those cache misses. Any
// other program runs as its FastProgram (and that on the Evaluator).
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "verify/model/model.h"
#include "verify/stochastic/dependency_index.h"
#include "verify/stochastic/fast_program.h"
#include "verify/stochastic/large_pages.h"

namespace quorvel::stochastic {

// In a condition: low <= ints[slot] + addend <= high (the sum checked for
// overflow when addend is not 0); low > high is a test that never holds.
// In a rate's product: the factor addend + sign * ints[slot], overflow
// checked, with sign (+1 or -1) in `low`; or, with sign 0, a constant (of
// a variable no transition changes), whose bits fill slot and addend.
struct Term {
    std::uint32_t slot;
    std::int32_t addend;
    std::int32_t low;
    std::int32_t high;

    static Term constant(double value) {
        Term t{0, 0, 0, 0};
        std::memcpy(&t, &value, sizeof value);
        return t;
    }
    double constantValue() const {
        double value;
        std::memcpy(&value, this, sizeof value);
        return value;
    }
};

enum class Form : std::uint8_t {
    Constant,  // a rate: `coefficient`, a guard: always true
    Flat,      // a rate: conditions ? coefficient * factors : 0.0; a guard: conditions
    Other,     // the FastProgram
};

// One location of one process: its rate and its outgoing transitions, in
// two cache lines (which the processor fetches as a pair). A rate's terms (quorvel's have 3 to 5) sit in the
// record; longer ones in RaceTables::terms.
struct alignas(128) RateRecord {
    static constexpr std::uint32_t inlineTerms = 6;

    double coefficient;
    std::uint32_t locationSlot;  // of the process
    std::uint32_t others;        // the record of its location l > 0 is records[others + l - 1]
    std::uint32_t outgoing;      // the transition itself when it is the only one, else into RaceTables::outgoing
    std::uint32_t outgoingCount;
    std::uint32_t spill;         // where the terms are when `spilled`
    std::uint8_t conditions;
    std::uint8_t factors;
    Form form;
    // Whether the rate can be positive while no outgoing transition is
    // enabled as far as the programs show: then it is checked at run time.
    bool checked : 1;
    // The only outgoing transition's guard tests nothing the rate does not
    // test first: a positive rate means it is enabled.
    bool impliesGuard : 1;
    bool spilled : 1;  // the terms are at RaceTables::terms[spill]
    // The process has no other location: its location variable need not
    // be read (in a large network, one more cache miss per rate).
    bool oneLocation : 1;
    Term terms[inlineTerms];

    const Term* termsIn(const Term* pool) const { return spilled ? pool + spill : terms; }
    const std::uint32_t* transitionsIn(const std::uint32_t* pool) const {
        return outgoingCount == 1 ? &outgoing : pool + outgoing;
    }
};
static_assert(sizeof(RateRecord) == 128, "a rate record is two cache lines");

// ints[target] = ints[source] + addend, which must lie in [low, high].
struct Update {
    std::uint32_t target;
    std::uint32_t source;
    std::int32_t addend;
    std::int32_t low;
    std::int32_t high;
};

// One transition: its guard, its assignments and what its firing can
// change, in two cache lines; quorvel's single assignment and its handful
// of dependent rates sit in the record.
struct alignas(128) StepEntry {
    static constexpr std::uint32_t inlineRates = 15;

    std::uint32_t transition;  // into Model::transitions
    std::uint32_t terms;  // the guard's conditions
    std::uint16_t conditions;
    Form guard;
    bool flatUpdates;     // every assignment is an Update
    std::uint32_t updates;  // into RaceTables::updates when more than one
    std::uint32_t updateCount;
    std::uint32_t locationSlot;  // of the process, which moves to `target`
    std::int32_t target;         // -1: the transition returns to its source, nothing to write
    // Processes whose rate to recompute after this transition fires, and
    // processes to check for a positive rate without an enabled transition:
    // a short list (in RaceTables::rateAfter and checkAfter, or in the
    // record), or, with rateRanges or checkRanges above 0, that many
    // ranges of the readers of what it changes, from RaceTables::ranges[rates]
    // (or [checks]), whose union it is.
    std::uint32_t rates;
    std::uint32_t rateCount;
    std::uint32_t checks;
    std::uint32_t checkCount;
    Update update;  // the only one
    std::uint32_t rateList[inlineRates];
    std::uint16_t rateRanges;
    std::uint16_t checkRanges;

    const Update* updatesIn(const Update* pool) const { return updateCount == 1 ? &update : pool + updates; }
    const std::uint32_t* ratesIn(const std::uint32_t* pool) const {
        return rateCount <= inlineRates ? rateList : pool + rates;
    }
    bool wide() const { return (rateRanges | checkRanges) != 0; }
};
static_assert(sizeof(StepEntry) == 128, "a step record is two cache lines");

struct RaceTables {
    explicit RaceTables(const verify::Model& model);

    // The record of process p in its current location.
    std::uint32_t recordOf(std::uint32_t process, const std::int32_t* ints) const {
        const RateRecord& first = records[process];
        if (first.oneLocation) return process;
        const auto at = static_cast<std::uint32_t>(ints[first.locationSlot]);
        return at == 0 ? process : first.others + at - 1;
    }

    // records[p] is process p in its location 0; the other locations follow
    // all of those.
    std::vector<RateRecord, LargePages<RateRecord>> records;
    std::vector<FastProgram> rates;         // parallel to records
    std::vector<std::uint32_t> locationOf;  // of each record
    std::vector<std::uint32_t> outgoing;
    std::vector<Term> terms;
    // Transition t's is steps[stepOf[t]]; a location's only transition's
    // has the index of the location's record.
    std::vector<StepEntry, LargePages<StepEntry>> steps;
    std::vector<std::uint32_t> stepOf;
    std::vector<Update> updates;
    std::vector<std::uint32_t> rateAfter;
    std::vector<std::uint32_t> checkAfter;
    // The wide steps' ranges: those of rates into rateReaders, those of
    // checks into checkReaders.
    std::vector<ReaderRange> ranges;
    std::vector<std::uint32_t> rateReaders;
    std::vector<std::uint32_t> checkReaders;
    std::vector<FastProgram> guards;                    // per transition
    std::vector<std::vector<FastProgram>> assignments;  // per transition, in order
};

// The flat conditions as && (and FastProgram) runs them, in order up
// to the first that fails: 1 when all hold, 0 when one fails, and -1 when
// a sum overflows (the caller then runs the FastProgram, which says so).
// The interval lies within 32 bits, so only a value outside it can have
// overflowed.
inline int conditionsHold(const Term* term, std::uint32_t count, const std::int32_t* ints) {
    for (const Term* end = term + count; term != end; ++term) {
        const std::int64_t value = std::int64_t{ints[term->slot]} + term->addend;
        if (value < term->low || value > term->high)
            return value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()
                       ? -1
                       : 0;
    }
    return 1;
}

// A flat rate, as FastProgram computes it; not a number when a sum
// overflows.
inline double flatRate(const RateRecord& e, const Term* pool, const std::int32_t* ints) {
    const Term* t = e.termsIn(pool);
    const int hold = conditionsHold(t, e.conditions, ints);
    if (hold <= 0) return hold == 0 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    double product = e.coefficient;
    for (const Term *f = t + e.conditions, *end = f + e.factors; f != end; ++f) {
        if (f->low == 0) {
            product *= f->constantValue();
            continue;
        }
        const std::int64_t x = f->low > 0 ? std::int64_t{ints[f->slot]} : std::int64_t{f->addend} - ints[f->slot];
        if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<double>::quiet_NaN();
        product *= static_cast<double>(x);
    }
    return product;
}

}  // namespace quorvel::stochastic
