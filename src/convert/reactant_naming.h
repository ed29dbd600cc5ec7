// Model names of reactants, and the registry of every reactant that an
// instantiated reaction names.
#pragma once

#include <string>
#include <string_view>

#include "network/text_table.h"
#include "xml/xml.h"

namespace quorvel {

struct ReactantEntry {
    const char* initialConcentration;  // null when the last node naming it had none
    const Node* node;                  // the node that last named it, for diagnostics
};

// Model name to entry; sorted() gives the byte order the writers use.
using ReactantTable = TextTable<ReactantEntry>;

// The model name alone: ASCII letters and digits of `source` kept, every
// other byte turned into '_'.
void modelName(std::string_view source, std::string& name);

// Despite its name this also registers: `first` is the first child of the
// reactant's node element (or null), and `node` that element when known,
// to place a diagnostic. The name is modelName of "canonicalName" (or of
// "moleculeType" when that is absent or a single space). Records it in
// `reactants` with the node's "initialConcentration", replacing what an
// earlier node left there, and returns the registry's own copy of it.
const std::string& getReactantName(const Node* first, const Node* node, ReactantTable& reactants);

// The two steps of getReactantName. The text a model name is made of:
// `canonicalName`, or `moleculeType` when that is null or a single space;
// fails (check "name", placed at `node` when known) when that is null too.
const char* reactantNameSource(const char* canonicalName, const char* moleculeType, const Node* node);
// Records modelName(source) in `reactants` with `concentration` and `node`,
// replacing what was there; returns its entry.
ReactantTable::Entry* registerReactant(const char* source, const char* concentration, const Node* node,
                                       ReactantTable& reactants);

}  // namespace quorvel
