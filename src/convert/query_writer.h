// The property queries handed to the user with the model.
#pragma once

#include <ostream>
#include <vector>

#include "convert/model.h"

namespace quorvel {

// The model time the simulation query runs to: the network's horizon,
// which quorvel-experiment runs to by default too.
constexpr int simulationHorizon = 200;

// One reachability query per increased reactant, then one simulation query
// over every reactant, each on a line of its own, names in byte order.
void writeQueries(const Model& model, std::ostream& out);
// The same with the reactants already in byte order (model.reactants.sorted()),
// as the model writer has them.
void writeQueries(const Model& model, const std::vector<const ReactantTable::Entry*>& sortedReactants,
                  std::ostream& out);

}  // namespace quorvel
