#include "check/node_use.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/printable.h"
#include "network/attribute_lookup.h"
#include "network/element_description.h"

namespace quorvel::check {
namespace {

// The converter indexes every node child of every top-level graph.
std::vector<const Node*> indexedNodes(const Node* firstTop) {
    std::vector<const Node*> nodes;
    for (const Node* top = firstTop; top; top = top->next_sibling()) {
        if (!isElement(top) || !hasName(top, "graph")) continue;
        for (const Node* child = top->first_node(); child; child = child->next_sibling())
            if (isElement(child) && hasName(child, "node")) nodes.push_back(child);
    }
    return nodes;
}

// Each node that another, later node hides under the same key, when a
// reaction resolves that key.
void checkShared(const std::vector<const Node*>& nodes, const char* attribute,
                 const std::vector<std::string_view>& used, std::set<const Node*>& hidden, Findings& findings) {
    std::set<std::string_view> wanted(used.begin(), used.end());
    std::map<std::string_view, std::vector<const Node*>> byKey;
    for (const Node* node : nodes) {
        // Every attribute of the name counts, as the index takes each.
        for (const Attribute* a = node->first_attribute(); a; a = a->next_attribute())
            if (hasName(a, attribute) && wanted.count(a->value())) byKey[a->value()].push_back(node);
    }
    for (const auto& [key, list] : byKey) {
        if (list.size() < 2) continue;
        const Node* last = list.back();
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            if (list[i] == last) continue;
            hidden.insert(list[i]);
            findings
                .warning(startOf(list[i]), list[i],
                         describeElement(list[i]) + ": a later node has the same " + attribute + " \"" +
                             printable(key) + "\", and the reactions that name it use only that one")
                .note(startOf(last), describeElement(last) + " is the node they use");
        }
    }
}

}  // namespace

void checkNodeUse(const Node* firstTop, const ReactionUse& use, Findings& findings) {
    std::vector<const Node*> nodes = indexedNodes(firstTop);
    std::set<const Node*> hidden;
    checkShared(nodes, "label", use.labelsUsed, hidden, findings);
    checkShared(nodes, "id", use.idsUsed, hidden, findings);

    // A network that fails to convert says little about which nodes its
    // reactions would use, and a network without reactions is reported
    // as such.
    if (use.processes == 0) return;
    std::set<const Node*> named;
    named.insert(use.resolved.begin(), use.resolved.end());
    for (const Node* node : nodes) {
        if (named.count(node) || hidden.count(node)) continue;
        findings.warning(startOf(node), node,
                         describeElement(node) + ": no reaction of the model names this node, so it is not in "
                                                 "the model");
    }
}

}  // namespace quorvel::check
