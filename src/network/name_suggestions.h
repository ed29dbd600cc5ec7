// "Did you mean": the names a user most likely meant by one that names
// nothing, for every diagnostic that looks a name up in a network.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// "; did you mean \"MEK\", \"MEKK\"?" for up to three candidates within a
// few edits of `name` (letters compared without case), nearest first; empty
// when none is near.
std::string didYouMean(std::string_view name, const std::vector<std::string>& candidates);

}  // namespace quorvel
