// Bounds on the values each int slot can take in any reachable state, so
// that a stored state needs only the bits those ranges need. Sound but not
// exact: intervals per slot, narrowed by the guard terms of the form
// "x OP k" and "x + c OP k" that the converter writes; a slot whose bounds
// would not settle gets its declared range.
#pragma once

#include <cstdint>
#include <vector>

#include "verify/model/model.h"

namespace quorvel::verify {

struct Interval {
    std::int64_t low = 0;
    std::int64_t high = 0;
    bool operator==(const Interval& o) const { return low == o.low && high == o.high; }
};

// Per int slot (State::ints), the range of its reachable values; a slot
// that no transition assigns has its initial value alone.
std::vector<Interval> reachableRanges(const Model& model);

}  // namespace quorvel::verify
