/*
 * Turns a reactant node's attributes into a model name and records it in the reactants registry. A
 * hashed index beside the map finds a repeated name without walking the tree.
 */
#include "graph/reactant_naming.h"

#include "driver/fatal_error.h"
#include "graph/ascii.h"
#include "graph/attribute_lookup.h"
#include "graph/element_description.h"
#include "graph/hash_index.h"

namespace quorvel {

ReactantMap& reactants = *new ReactantMap;  // never destroyed, see graph_index.h

namespace {

HashIndex<ReactantMap> reactantIndex;

}  // namespace

const std::string& getReactantName(const Node* first, const Node* node) {
    const char* source = getAtt("canonicalName", first);
    if (!source || sameText(source, " ")) source = getAtt("moleculeType", first);
    if (!source) {
        std::string where = node ? describeElement(node) : std::string("a reactant node");
        failCheck("name", "getReactantName",
                  where + " has no \"canonicalName\" (other than a single space) and no \"moleculeType\"",
                  node ? startOf(node) : nullptr);
    }
    const char* concentration = getAtt("initialConcentration", first);

    // Reused between calls, so naming a known reactant allocates nothing.
    static std::string name;
    name.assign(source);
    for (char& c : name) {
        if (!isAsciiAlnum(static_cast<unsigned char>(c))) c = '_';
    }

    // insert finds the existing entry or adds an empty one, and the entry is then overwritten
    // either way, so the last node to name a reactant sets its concentration and node. The
    // returned key lives in the map, which never moves its entries; the static buffer is not
    // returned.
    auto* entry = reactantIndex.insert(reactants, name, ReactantEntry{}).first;
    entry->second = ReactantEntry{concentration, node};
    return entry->first;
}

void resetReactants() {
    reactants.clear();
    reactantIndex.clear();
}

}  // namespace quorvel
