// What the exact engine's two search loops must agree on, for the loop
// agreement test and the fuzz case alike: the general loop and the packed
// one, on the same goal and budget, store the same number of states, stop
// for the same reason at the same state, give the same witness, and fail
// with the same error.
#pragma once

#include <cstddef>
#include <string>

#include "verify/exact/reachability.h"
#include "verify/model/model.h"

namespace quorvel::verify::test {

// Empty when the loops agree, else the first difference, readably.
std::string loopDifference(const Model& model, Reachability& engine, const Program& goal, bool negate,
                           std::size_t maxStates, bool witness);

}  // namespace quorvel::verify::test
