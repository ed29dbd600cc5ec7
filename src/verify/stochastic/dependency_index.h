// Which processes a firing can concern, per transition: those whose rate,
// in any of their locations, reads a variable the transition assigns, and
// its own process (its location may change); and, for the enabledness
// check, those whose rate or one of whose guards reads such a variable.
// Built once per model; after a firing only these are looked at again.
#pragma once

#include <cstdint>
#include <vector>

#include "verify/model/model.h"

namespace quorvel::stochastic {

// Ascending process indexes, per transition. `guards` adds the readers of
// guards, among the processes for which `among[p]` is true only.
std::vector<std::vector<std::uint32_t>> processesAfter(const verify::Model& model, bool guards,
                                                       const std::vector<bool>& among);

}  // namespace quorvel::stochastic
