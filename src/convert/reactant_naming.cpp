/*
 * Turns a reactant node's entries into its model name, then registers its initial concentration
 * and element under that name in the reactant table.
 */
#include "convert/reactant_naming.h"

#include "convert/messages.h"
#include "network/attribute_lookup.h"
#include "network/element_description.h"
#include "network/reactant_name.h"

namespace quorvel {

const std::string& getReactantName(const Node* first, const Node* node, ReactantTable& reactants) {
    const char* source = reactantNameSource(getAtt("canonicalName", first), getAtt("moleculeType", first), node);
    const char* concentration = getAtt("initialConcentration", first);
    // The name returned is the entry's key, not the thread_local scratch that the next call
    // overwrites.
    return registerReactant(source, concentration, node, reactants)->key;
}

const char* reactantNameSource(const char* canonicalName, const char* moleculeType, const Node* node) {
    const char* source = nameSource(canonicalName, moleculeType);
    // Null means neither canonicalName nor moleculeType gives a name. The check then names the
    // element and its start where one is given, else a generic "a reactant node".
    if (!source) {
        std::string where = node ? describeElement(node) : std::string("a reactant node");
        failCheck(messages::checkName, messages::getReactantName,
                  where + " has no \"canonicalName\" (other than a single space) and no \"moleculeType\"",
                  node ? startOf(node) : nullptr);
    }
    return source;
}

ReactantTable::Entry* registerReactant(const char* source, const char* concentration, const Node* node,
                                       ReactantTable& reactants) {
    // Scratch space only, reused so that naming a known reactant allocates
    // nothing; no run's state lives in it.
    thread_local std::string name;
    modelName(source, name);
    return reactants.assign(name, ReactantEntry{concentration, node});
}

}  // namespace quorvel
