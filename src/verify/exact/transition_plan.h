// Fast forms of the commonest guards and assignments, for the search: a
// guard that is only a conjunction of bounds on single slots ("x > 0 &&
// y + 1 <= 15"), and assignments that only add a constant to their target
// or set it to one. The search checks these directly on the state's
// values and writes them straight into the packed state; anything else
// runs through the Evaluator.
#pragma once

#include <cstdint>
#include <vector>

#include "verify/model/model.h"
#include "verify/exact/range_analysis.h"

namespace quorvel::verify {

// low <= ints[slot] <= high
struct Bound {
    std::uint32_t slot;
    std::int64_t low;
    std::int64_t high;
};

// The bounds of the guard's top-level conjunction terms of the forms
// "x OP k" and "x + c OP k" (OP one of < <= > >= ==); true when those are
// all of the guard. With `ranges` (the reachable ranges) "x + c" becomes a
// bound on x only where it cannot overflow; without, always (an overflow
// stops the run, so no state comes of it). A term folded to a constant
// false is a bound no value meets (low > high).
bool conjunctionBounds(const Program& guard, const std::vector<Interval>* ranges, std::vector<Bound>& bounds);

struct Update {
    std::uint32_t variable;  // into Model::variables
    bool add;                // ints[slot] += value, else ints[slot] = value
    std::int32_t value;
};

struct TransitionPlan {
    bool boundsOnly = false;  // the guard is exactly `bounds`
    std::vector<Bound> bounds;
    bool updatesOnly = false; // the assignments are exactly `updates`, each target once
    std::vector<Update> updates;
};

std::vector<TransitionPlan> planTransitions(const Model& model, const std::vector<Interval>& ranges);

}  // namespace quorvel::verify
