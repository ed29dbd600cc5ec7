/*
 * Locates the element and entry a value name refers to in a parsed document, and checks a scenario
 * or increment change against the edge it lands on. findValue walks the top-level graph elements
 * the way readGraphs does, choosing a node by label, an edge by id or label, or the graph itself
 * for a setting. It then takes the entry under the field's key and that entry's last value
 * attribute. checkEdgeValue uses the resulting target and throws a Content Failure placed at the
 * edge when the change cannot fit it.
 */
#include "network/value_target.h"

#include <string>
#include <vector>

#include "base/failure.h"
#include "base/printable.h"
#include "network/attribute_lookup.h"
#include "network/element_description.h"
#include "network/name_suggestions.h"
#include "network/reaction_rules.h"

namespace quorvel {
namespace {

// The element's start lets the failure point at it in the document.
[[noreturn]] void fail(const std::string& message, const Node* at = nullptr) {
    throw Failure(FailureCause::Content, message, at ? startOf(at) : nullptr);
}

template <typename Visit>
void forEachElement(const Node* first, std::string_view kind, Visit visit) {
    // Only children of top-level graph elements are visited; elements nested deeper are never
    // searched.
    for (const Node* top = first; top; top = top->next_sibling()) {
        if (!isElement(top) || !hasName(top, "graph")) continue;
        for (const Node* child = top->first_node(); child; child = child->next_sibling())
            if (isElement(child) && hasName(child, kind)) visit(child);
    }
}

// The texts an element answers to: a node its labels, an edge its ids and labels.
template <typename Visit>
void forEachName(const Node* element, bool edge, Visit visit) {
    // Every label attribute counts, not just the first, and an edge answers to its id as well.
    for (const Attribute* a = element->first_attribute(); a; a = a->next_attribute())
        if (hasName(a, "label") || (edge && hasName(a, "id"))) visit(std::string_view(a->value()));
}

const Node* findElement(const ValueName& name, const Node* first) {
    bool edge = holderOf(name.field) == Holder::Edge;
    const char* kind = edge ? "edge" : "node";
    std::vector<const Node*> matches;
    std::vector<std::string> candidates;
    // Every name of every element of the kind is collected as a suggestion candidate, and an
    // element is recorded once however many of its names match.
    forEachElement(first, kind, [&](const Node* element) {
        bool matched = false;
        forEachName(element, edge, [&](std::string_view text) {
            if (text == name.element) matched = true;
            candidates.emplace_back(text);
        });
        if (matched) matches.push_back(element);
    });
    std::string what = edge ? "no edge has the id or label \"" : "no node is labelled \"";
    if (matches.empty()) fail(what + printable(name.element) + "\"" + didYouMean(name.element, candidates));
    // Two elements answering to one text are refused instead of picking one, and the failure
    // points at the second.
    if (matches.size() > 1)
        fail("\"" + printable(name.element) + "\" names both " + describeElement(matches[0]) + " and " +
                 describeElement(matches[1]) + (matches.size() > 2 ? " (and more)" : "") + "; name one by its id",
             matches[1]);
    return matches.front();
}

// When an entry carries more than one value attribute, the last one is returned.
Attribute* lastValue(Node* entry) {
    Attribute* found = nullptr;
    for (Attribute* a = entry->first_attribute(); a; a = a->next_attribute())
        if (hasName(a, "value")) found = a;
    return found;
}

}  // namespace

ValueTarget findValue(const ValueName& name, const Node* first) {
    const char* key = entryKey(name.field);
    ValueTarget target;
    // element always ends as the last top-level graph, even when entry was kept from an earlier
    // graph whose entry later graphs lack.
    if (holderOf(name.field) == Holder::Graph) {
        for (const Node* top = first; top; top = top->next_sibling()) {
            if (!isElement(top) || !hasName(top, "graph")) continue;
            target.element = top;
            // The last graph that carries the setting decides it, as readGraphs reads it.
            if (const Node* entry = findAttElement(key, top->first_node())) target.entry = const_cast<Node*>(entry);
        }
        // Without any graph there is nowhere to add a setting; a graph lacking the entry leaves
        // entry and value null instead.
        if (!target.element) fail("the network has no top-level graph to hold \"" + std::string(key) + "\"");
    } else {
        target.element = findElement(name, first);
        const Node* entry = findAttElement(key, target.element->first_node());
        if (!entry)
            fail(describeElement(target.element) + " has no \"" + key + "\" entry to change", target.element);
        target.entry = const_cast<Node*>(entry);
    }
    // value stays null when the entry exists but has no value attribute.
    if (target.entry) target.value = lastValue(target.entry);
    return target;
}

void checkEdgeValue(const ValueChange& change, const ValueTarget& target) {
    const Node* edge = target.element;
    const std::string value = "\"" + printable(change.value) + "\"";
    if (change.name.field == ValueField::Increment) {
        // Without an arrow the converter stops at the edge before any increment counts.
        const char* type = getArrowType(edge->first_node());
        // An activation given "-1" fails below, as does a non-activation given "1".
        if (!type || incrementFits(isActivation(type), change.value.c_str())) return;
        fail(isActivation(type)
                 ? describeElement(edge) + " is an activation (arrow type \"6\"), which raises its output: the increment " +
                       value + " is not above 0"
                 : describeElement(edge) + " is not an activation (arrow type \"" + printable(type) +
                       "\"), so it does not raise its output: the increment " + value + " is above 0",
             edge);
    }
    if (change.name.field != ValueField::Scenario) return;
    // rolesOf needs a known scenario, and parseValueChange refuses Unknown ones, so this expects a
    // change that has already been parsed.
    const ScenarioRoles& roles = rolesOf(scenarioOf(change.value.c_str()));
    std::string needed, missing;
    for (std::size_t i = 0; i < roles.count; ++i) {
        const ReactantRole& role = roles.roles[i];
        std::string what = std::string("\"") + role.key + "\"";
        // Builds a readable list: three roles give "a", "b" and "c", and two give "a" and "b".
        needed += (i == 0 ? "" : i + 1 == roles.count ? " and " : ", ") + what;
        // Attribute roles are looked up among the edge's XML attributes and entry roles among its
        // child entries; only presence is tested, not the text.
        const char* key = role.attribute ? getAttribute(role.key, edge) : getAtt(role.key, edge->first_node());
        if (!key) missing += (missing.empty() ? "" : ", ") + what;
    }
    if (missing.empty()) return;
    // The wording follows the first role's kind alone.
    const char* kind = roles.roles[0].attribute ? " attributes" : " entries";
    fail("the scenario " + value + " takes its reactants from the edge's " + needed + kind + ", and " +
             describeElement(edge) + " has no " + missing + "; add them in the editor first",
         edge);
}

}  // namespace quorvel
