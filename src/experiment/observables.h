// What an experiment reports: one observable per reactant node, named by
// the node's label in tables and plots, read from the model variable the
// naming rule gives the node.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "network/network.h"
#include "verify/model/model.h"

namespace quorvel::experiment {

struct Observable {
    std::string label;      // the node's label ("Ras-GTP")
    std::string modelName;  // its reactant in the model ("Ras_GTP")
    std::int32_t levels = 0;  // the node's levels: the plots' y range
};

// Every node that names a reactant of `model`, in the network's order of
// labels; one per reactant (the first label that names it).
std::vector<Observable> readObservables(const Network& network, const verify::Model& model);

// The observable named `name`, by label or by model name, as the network
// layer's findObservable resolves it among the network's top-level
// elements from `first`; throws a Usage failure, led by `what` (where the
// name was given, "--observe"), when it names no node (with the
// candidates) or one that is not among `observables`.
std::size_t findObservable(const std::vector<Observable>& observables, const std::string& name, const std::string& what,
                           const Node* first);

// The int slot of each observable's variable in `model`; throws a Content
// failure when the model has no such variable (a condition's model that
// lost a reactant).
std::vector<std::uint32_t> observableSlots(const std::vector<Observable>& observables, const verify::Model& model);

}  // namespace quorvel::experiment
