/*
 * Writes one reaction's template to the output, with one function per scenario. Scenario "2" joins
 * two input reactants, found by label, into an output reactant; scenarios "1" and "0" use the
 * edge's source and target nodes, found by id. Each function looks up and prefetches its nodes and
 * takes their model names, levels and scale factors. It derives a rate scale, fills the shared
 * substitution list and substitutes the chosen template. A missing entry or node ends the run
 * through failCheck or FatalError.
 */
#include "instantiate/scenario_bindings.h"

#include <cstdlib>
#include <string_view>

#include "driver/fatal_error.h"
#include "graph/attribute_lookup.h"
#include "graph/element_description.h"
#include "graph/graph_index.h"
#include "graph/reactant_naming.h"
#include "instantiate/instantiate_model.h"
#include "instantiate/rate_scale.h"

namespace quorvel {
namespace {

const char* const owner = "instantiateModel";

// The message is prefixed with the owner and the element's description, and placed at the
// element's start.
[[noreturn]] void failAt(const Node* element, const std::string& what) {
    throw FatalError(FailureKind::Network, std::string(owner) + ": " + describeElement(element) + ": " + what,
                     startOf(element));
}

// An entry the edge must carry; its absence fails `check`.
const char* required(const char* value, const char* check, const ReactionContext& context,
                     const char* what) {
    // On a missing value, failCheck names `check`. A present value is returned unchanged.
    if (!value)
        failCheck(check, owner, describeElement(context.edge) + " has no " + what, startOf(context.edge));
    return value;
}

const Node* findNode(const Node* (*lookUp)(std::string_view), const char* key, const char* keyKind,
                     const char* entry, const ReactionContext& context) {
    // lookUp is nodeById or nodeByLabel. A key that matches no node ends the run, naming the entry
    // that pointed at it.
    const Node* node = lookUp(key);
    if (!node)
        failAt(context.edge, std::string("no node has the ") + keyKind + " \"" + printable(key) +
                                 "\" named by " + entry);
    return node;
}

// A reactant node sits anywhere in the document; its first walk (for its
// name) would wait on memory child by child. Asking for all of it at once
// lets those waits overlap, and those of the reaction's other reactants.
constexpr std::size_t reactantBytes = 3072;

const std::string& nameOf(const Node* node) { return getReactantName(node->first_node(), node); }

const char* levelsOf(const Node* node) {
    const char* levels = getAtt("levels", node->first_node());
    if (!levels) failAt(node, "no \"levels\" entry");
    return levels;
}

float scaleOf(const Node* node) {
    const char* factor = getAtt("levels scale factor", node->first_node());
    if (!factor) failAt(node, "no \"levels scale factor\" entry");
    // The factor's text is converted to a number by reactantScale.
    return reactantScale(factor);
}

// Only the exact text "true" counts. A missing entry counts as false.
bool isTrue(const char* text) { return text && sameText(text, "true"); }

void noteIncrease(const ReactionContext& context, const std::string& name) {
    // Read with atoi, just as checkIncrement does: "2" marks the reactant as increased, while "0"
    // and "-1" do not.
    if (std::atoi(context.inc) > 0) noteIncreasedReactant(name);
}

// Source and target of a scenario "1" or "0" edge, by node id.
struct SourceTarget {
    const Node* source;
    const Node* target;
};

SourceTarget sourceAndTarget(const ReactionContext& context) {
    const char* from = getAttribute("source", context.edge);
    const char* to = getAttribute("target", context.edge);
    required(from, "from", context, "\"source\" attribute");
    required(to, "to", context, "\"target\" attribute");
    SourceTarget nodes{findNode(nodeById, from, "id", "\"source\"", context),
                       findNode(nodeById, to, "id", "\"target\"", context)};
    // Prefetched right after lookup, so the memory waits overlap before nameOf walks the nodes.
    prefetchElement(nodes.source, reactantBytes);
    prefetchElement(nodes.target, reactantBytes);
    return nodes;
}

void appendCommon(SubstitutionList& list, const ReactionContext& context, double scale) {
    // _SCALE, _K and _INC are bound in every scenario. _K and _INC are the edge's own texts,
    // passed through unchanged.
    ScaleText text = formatScale(scale);
    list.append("_SCALE", text.text());
    list.append("_K", context.k);
    list.append("_INC", context.inc);
}

}  // namespace

void instantiateScenario2(const ReactionContext& context, const TemplateSet& templates,
                          SubstitutionList& list, std::ostream& out) {
    const Node* first = context.edge->first_node();
    const char* from1 = getAtt("_REACTANT_E1", first);
    const char* from2 = getAtt("_REACTANT_E2", first);
    const char* to = getAtt("output reactant", first);
    required(from1, "from1", context, "\"_REACTANT_E1\" entry");
    required(from2, "from2", context, "\"_REACTANT_E2\" entry");
    required(to, "to", context, "\"output reactant\" entry");

    const Node* e1 = findNode(nodeByLabel, from1, "label", "\"_REACTANT_E1\"", context);
    const Node* e2 = findNode(nodeByLabel, from2, "label", "\"_REACTANT_E2\"", context);
    const Node* o = findNode(nodeByLabel, to, "label", "\"output reactant\"", context);
    prefetchElement(e1, reactantBytes);
    prefetchElement(e2, reactantBytes);
    prefetchElement(o, reactantBytes);

    const std::string& nameE1 = nameOf(e1);
    const std::string& nameE2 = nameOf(e2);
    const std::string& nameO = nameOf(o);

    bool active1 = isTrue(getAtt("_REACTANT_ACT_E1", first));
    bool active2 = isTrue(getAtt("_REACTANT_ACT_E2", first));
    // Both flags true gives scenario12AB, only E1 gives scenario12A, only E2 gives scenario12B,
    // and neither gives scenario12.
    const TemplateText& chosen = active1 ? (active2 ? templates.scenario12AB : templates.scenario12A)
                                         : (active2 ? templates.scenario12B : templates.scenario12);

    noteIncrease(context, nameO);

    float scaleE1 = scaleOf(e1);
    float scaleE2 = scaleOf(e2);
    float scaleO = scaleOf(o);
    // With scales 2, 3 and 6, product is 6, quotient is 1 and x is 1. With scales 1, 1 and 4, x is
    // 4.
    float product = scaleE1 * scaleE2;
    float quotient = product / scaleO;
    float x = 1.0f / quotient;

    // The list is shared across reactions, so it is emptied before each reaction's bindings are
    // added.
    list.clear();
    list.append("_A", nameE1);
    list.append("_B", nameE2);
    list.append("_C", nameO);
    list.append("_MAXA", levelsOf(e1));
    list.append("_MAXB", levelsOf(e2));
    list.append("_MAXC", levelsOf(o));
    appendCommon(list, context, rateScale(x));
    list.append("_SCENARIO12", *context.processName);
    substitutePlaceholders(chosen.text, out, list);
}

void instantiateScenario1(const ReactionContext& context, const TemplateSet& templates,
                          SubstitutionList& list, std::ostream& out) {
    SourceTarget nodes = sourceAndTarget(context);
    const std::string& nameS = nameOf(nodes.source);
    const std::string& nameT = nameOf(nodes.target);

    // The two-input templates are reused here, with the target bound as both B and C. An
    // activation takes scenario12A; any other arrow takes scenario12AB.
    const TemplateText& chosen = context.activation ? templates.scenario12A : templates.scenario12AB;
    noteIncrease(context, nameT);

    // Only the source's scale enters here, so the target's "levels scale factor" is never read. A
    // source scale of 4 gives x = 0.25.
    float x = 1.0f / scaleOf(nodes.source);

    list.clear();
    list.append("_A", nameS);
    list.append("_B", nameT);
    list.append("_C", nameT);
    list.append("_MAXA", levelsOf(nodes.source));
    // Looked up once and bound to both _MAXB and _MAXC.
    const char* levelsT = levelsOf(nodes.target);
    list.append("_MAXB", levelsT);
    list.append("_MAXC", levelsT);
    appendCommon(list, context, rateScale(x));
    list.append("_SCENARIO12", *context.processName);
    substitutePlaceholders(chosen.text, out, list);
}

void instantiateScenario0(const ReactionContext& context, const TemplateSet& templates,
                          SubstitutionList& list, std::ostream& out) {
    SourceTarget nodes = sourceAndTarget(context);
    const std::string& nameS = nameOf(nodes.source);
    const std::string& nameT = nameOf(nodes.target);

    noteIncrease(context, nameT);

    float scaleS = scaleOf(nodes.source);
    float scaleT = scaleOf(nodes.target);
    // x comes to the target's scale over the source's. A source of 2 and a target of 6 give a
    // quotient of 1/3 and x = 3.
    float quotient = scaleS / scaleT;
    float x = 1.0f / quotient;

    list.clear();
    list.append("_A", nameS);
    list.append("_B", nameT);
    // Scenario 0 binds no _C, _MAXA or _MAXC, and names the process under _SCENARIO0.
    list.append("_MAXB", levelsOf(nodes.target));
    appendCommon(list, context, rateScale(x));
    list.append("_SCENARIO0", *context.processName);
    substitutePlaceholders(templates.scenario0.text, out, list);
}

}  // namespace quorvel
