/*
 * Builds the list of reported observables from the network's labelled nodes and the compiled
 * model. It also resolves a user-given name to an index in that list and maps each observable to
 * its variable's int slot. readObservables fixes the order that findObservable's indices and
 * observableSlots' result follow, so a slot vector lines up with the observable list.
 */
#include "experiment/observables.h"

#include <algorithm>
#include <set>

#include "base/failure.h"
#include "network/observable.h"
#include "network/attribute_lookup.h"
#include "network/numbers.h"
#include "network/reactant_name.h"

namespace quorvel::experiment {

std::vector<Observable> readObservables(const Network& network, const verify::Model& model) {
    std::vector<Observable> list;
    std::set<std::string> seen;
    std::string name;
    // A node is kept only when its name source gives a model variable of int kind. A later label
    // naming the same reactant is dropped through `seen`, so the first label wins.
    for (std::size_t i = 0; i < network.nodesByLabel.size(); ++i) {
        const auto& entry = network.nodesByLabel.at(i);
        const Node* first = entry.value->first_node();
        const char* source = nameSource(getAtt("canonicalName", first), getAtt("moleculeType", first));
        if (!source) continue;
        modelName(source, name);
        const int variable = model.find(name);
        if (variable < 0 || model.variables[static_cast<std::size_t>(variable)].kind != verify::VariableKind::Int)
            continue;
        if (!seen.insert(name).second) continue;
        Observable o;
        o.label = std::string(entry.key);
        o.modelName = name;
        const char* levels = getAtt("levels", first);
        // A node without a levels attribute gets 0 levels.
        o.levels = levels ? readInteger(levels) : 0;
        list.push_back(std::move(o));
    }
    return list;
}

std::size_t findObservable(const std::vector<Observable>& observables, const std::string& name, const std::string& what,
                           const Node* first) {
    quorvel::Observable found;
    try {
        // The network layer's failure is rethrown as a Usage failure prefixed by `what`. A name
        // that resolves but is not in the list fails separately below.
        found = quorvel::findObservable(name, first);
    } catch (const Failure& e) {
        throw Failure(FailureCause::Usage, what + ": " + e.what());
    }
    for (std::size_t i = 0; i < observables.size(); ++i)
        if (observables[i].modelName == found.modelName) return i;
    throw Failure(FailureCause::Usage, what + ": " + found.label + " is not among the nodes reported (--observe)");
}

std::vector<std::uint32_t> observableSlots(const std::vector<Observable>& observables, const verify::Model& model) {
    std::vector<std::uint32_t> slots;
    for (const Observable& o : observables) {
        // The lookup is by model name in the model given, which may be a condition's model rather
        // than the one readObservables used.
        const int variable = model.find(o.modelName);
        if (variable < 0)
            throw Failure(FailureCause::Content, "the model has no reactant " + o.modelName + " for the node " + o.label);
        slots.push_back(model.variables[static_cast<std::size_t>(variable)].slot);
    }
    return slots;
}

}  // namespace quorvel::experiment
