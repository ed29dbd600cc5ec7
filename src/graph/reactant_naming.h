// Model names of reactants, and the registry of every reactant that an
// instantiated reaction names.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "graph/xml.h"

namespace quorvel {

struct ReactantEntry {
    const char* initialConcentration;  // null when the last node naming it had none
    const Node* node;                  // the node that last named it, for diagnostics
};

// Model name to entry, ordered as unsigned bytes.
using ReactantMap = std::map<std::string, ReactantEntry, std::less<>>;
extern ReactantMap& reactants;

// `first` is the first child of the reactant's node element (or null), and
// `node` that element when known, to place a diagnostic. The name keeps
// ASCII letters and digits of "canonicalName" (or of "moleculeType" when
// that is absent or a single space) and turns every other byte into '_'.
// Registers the name with the node's "initialConcentration" and returns
// the registry's own copy of it.
const std::string& getReactantName(const Node* first, const Node* node = nullptr);

// Empties `reactants`; the program never calls it.
void resetReactants();

}  // namespace quorvel
