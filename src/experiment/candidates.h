// "Did you mean" for a name that matches nothing: the closest few of the
// names that exist.
#pragma once

#include <string>
#include <vector>

namespace quorvel::experiment {

// "; did you mean A or B?" with the names nearest to `name` (by edit
// distance, case ignored), or "; the names are A, B, ..." when none is
// near; empty when `names` is.
std::string didYouMean(const std::string& name, const std::vector<std::string>& names);

}  // namespace quorvel::experiment
