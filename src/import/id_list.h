// A few elements named by their ids, for one finding about many of them
// instead of one finding each.
#pragma once

#include <string>
#include <vector>

#include "xml/xml.h"

namespace quorvel {

// `"e1", "e2", "e3", "e4", "e5" and 12 more`: the ids of the first `shown`
// elements, in order; an element without an id is shown by its label.
std::string listIds(const std::vector<const Node*>& elements, std::size_t shown = 5);

}  // namespace quorvel
