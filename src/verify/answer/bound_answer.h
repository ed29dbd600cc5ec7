// sup: e, inf: e and bounds: e (each with an optional {cond}), answered
// exactly: the largest and smallest value of each expression over every
// reachable state (that satisfies cond).
#pragma once

#include <ostream>

#include "verify/answer/engines.h"
#include "verify/answer/query_reader.h"

namespace quorvel::verify {

// True when answered exactly; false when the budget or memory ran out
// (the answer says so). Throws Failure (Content) on an evaluation error.
bool answerBound(Engines& engines, const Query& query, std::ostream& out);

}  // namespace quorvel::verify
