/*
 * Resolves a name to one node by walking every node of every top-level graph. An exact label match
 * wins; otherwise the first node whose reactant model name equals the name is chosen. Failures
 * throw with the element's start, so diagnostics point into the input, and every label seen feeds
 * the did-you-mean text.
 */
#include "network/observable.h"

#include <vector>

#include "base/failure.h"
#include "base/printable.h"
#include "network/attribute_lookup.h"
#include "network/element_description.h"
#include "network/name_suggestions.h"
#include "network/reactant_name.h"

namespace quorvel {
namespace {

[[noreturn]] void fail(const std::string& message, const Node* at = nullptr) {
    throw Failure(FailureCause::Content, message, at ? startOf(at) : nullptr);
}

// The model name the converter gives the node's reactant; empty when it names none.
std::string modelNameOf(const Node* node) {
    const Node* first = node->first_node();
    // The comparison is against the replaced form, so "Ras-GTP" gives Ras_GTP.
    const char* source = nameSource(getAtt("canonicalName", first), getAtt("moleculeType", first));
    std::string name;
    if (source) modelName(source, name);
    return name;
}

}  // namespace

Observable findObservable(std::string_view name, const Node* first) {
    std::vector<const Node*> labelled;
    const Node* named = nullptr;
    std::vector<std::string> candidates;
    for (const Node* top = first; top; top = top->next_sibling()) {
        if (!isElement(top) || !hasName(top, "graph")) continue;
        for (const Node* child = top->first_node(); child; child = child->next_sibling()) {
            if (!isElement(child) || !hasName(child, "node")) continue;
            const char* label = getAttribute("label", child);
            if (label) candidates.emplace_back(label);
            if (label && name == label) labelled.push_back(child);
            else if (!named && labelled.empty() && !name.empty() && modelNameOf(child) == name) named = child;
        }
    }
    // The walk does not stop at the first label match, so that a second one can be reported.
    if (labelled.size() > 1)
        fail("\"" + printable(name) + "\" labels both " + describeElement(labelled[0]) + " and " +
                 describeElement(labelled[1]),
             labelled[1]);
    const Node* node = labelled.empty() ? named : labelled.front();
    if (!node) fail("no node is labelled \"" + printable(name) + "\", nor is it a reactant's model name" +
                    didYouMean(name, candidates));
    Observable observable{node, getAttribute("label", node) ? getAttribute("label", node) : "", modelNameOf(node)};
    if (observable.modelName.empty())
        fail(describeElement(node) + " names no reactant (no \"canonicalName\" or \"moleculeType\"), so nothing observes it",
             node);
    return observable;
}

}  // namespace quorvel
