// A witness path as the user reads it: the initial state, then per step
// the process that fired and the values after it.
#pragma once

#include <ostream>
#include <vector>

#include "verify/model/model.h"
#include "verify/exact/reachability.h"

namespace quorvel::verify {

void printTrace(std::ostream& out, const Model& model, const std::vector<Step>& steps);

}  // namespace quorvel::verify
