// The property queries handed to the user with the model.
#pragma once

#include <ostream>

namespace quorvel {

// One reachability query per increased reactant, then one simulation query
// over every reactant, each on a line of its own.
void writeQueries(std::ostream& out);

}  // namespace quorvel
