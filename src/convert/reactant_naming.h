// Model names of reactants, and the registry of every reactant that an
// instantiated reaction names.
#pragma once

#include <string>

#include "network/text_table.h"
#include "xml/xml.h"

namespace quorvel {

struct ReactantEntry {
    const char* initialConcentration;  // null when the last node naming it had none
    const Node* node;                  // the node that last named it, for diagnostics
};

// Model name to entry; sorted() gives the byte order the writers use.
using ReactantTable = TextTable<ReactantEntry>;

// Despite its name this also registers: `first` is the first child of the
// reactant's node element (or null), and `node` that element when known,
// to place a diagnostic. The name is modelName of nameSource (both in
// network/reactant_name.h). Records it in
// `reactants` with the node's "initialConcentration", replacing what an
// earlier node left there, and returns the registry's own copy of it.
const std::string& getReactantName(const Node* first, const Node* node, ReactantTable& reactants);

// The two steps of getReactantName. nameSource of the two texts; fails
// (check "name", placed at `node` when known) when there is none.
const char* reactantNameSource(const char* canonicalName, const char* moleculeType, const Node* node);
// Records modelName(source) in `reactants` with `concentration` and `node`,
// replacing what was there; returns its entry.
ReactantTable::Entry* registerReactant(const char* source, const char* concentration, const Node* node,
                                       ReactantTable& reactants);

}  // namespace quorvel
