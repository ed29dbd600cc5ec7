// The property queries handed to the user with the model.
#pragma once

#include <ostream>

#include "convert/model.h"

namespace quorvel {

// One reachability query per increased reactant, then one simulation query
// over every reactant, each on a line of its own, names in byte order.
void writeQueries(const Model& model, std::ostream& out);

}  // namespace quorvel
