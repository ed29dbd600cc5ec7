#include "convert/scenario_bindings.h"

#include <cstdlib>
#include <string_view>

#include "base/printable.h"
#include "convert/messages.h"
#include "convert/rate_scale.h"
#include "convert/reactant_naming.h"
#include "network/attribute_lookup.h"
#include "network/element_description.h"

namespace quorvel {
namespace {

const char* const owner = messages::instantiateModel;

[[noreturn]] void failAt(const Node* element, const std::string& what) { quorvel::failAt(owner, element, what); }

// An entry the edge must carry; its absence fails `check`.
const char* required(const char* value, const char* check, const ReactionContext& context,
                     const char* what) {
    if (!value)
        failCheck(check, owner, describeElement(context.edge) + " has no " + what, startOf(context.edge));
    return value;
}

const Node* findNode(const Node* (Network::*lookUp)(std::string_view) const, const char* key,
                     const char* keyKind, const char* entry, const ReactionContext& context) {
    const Node* node = (context.network.*lookUp)(key);
    if (!node)
        failAt(context.edge, std::string("no node has the ") + keyKind + " \"" + printable(key) +
                                 "\" named by " + entry);
    return node;
}

// A reactant node sits anywhere in the document; its first walk (for its
// name) would wait on memory child by child. Asking for all of it at once
// lets those waits overlap, and those of the reaction's other reactants.
void prefetchReactant(const ReactionContext& context, const Node* node) { context.facts.prefetch(node); }

// What getReactantName gives for the node, read once per node.
const std::string& nameOf(const ReactionContext& context, const Node* node) {
    return context.facts.name(node, context.model.reactants).entry->key;
}

// The node's "levels"; it was named before.
const char* levelsOf(const ReactionContext& context, const Node* node) {
    const char* levels = context.facts.of(node).levels;
    if (!levels) failAt(node, "no \"levels\" entry");
    return levels;
}

// reactantScale of the node's "levels scale factor"; it was named before.
float scaleOf(const ReactionContext& context, const Node* node) {
    const ReactantFacts& facts = context.facts.of(node);
    if (!facts.levelsScaleFactor) failAt(node, "no \"levels scale factor\" entry");
    return facts.scale;
}

bool isTrue(const char* text) { return text && sameText(text, "true"); }

void noteIncrease(const ReactionContext& context, const std::string& name) {
    if (std::atoi(context.inc) > 0) context.model.increasedReactants.insert(name, true);
}

// Source and target of a scenario "1" or "0" edge, by node id.
struct SourceTarget {
    const Node* source;
    const Node* target;
};

SourceTarget sourceAndTarget(const ReactionContext& context) {
    const char* from = getAttribute("source", context.edge);
    const char* to = getAttribute("target", context.edge);
    required(from, messages::checkFrom, context, "\"source\" attribute");
    required(to, messages::checkTo, context, "\"target\" attribute");
    SourceTarget nodes{findNode(&Network::nodeById, from, "id", "\"source\"", context),
                       findNode(&Network::nodeById, to, "id", "\"target\"", context)};
    prefetchReactant(context, nodes.source);
    prefetchReactant(context, nodes.target);
    return nodes;
}

void appendCommon(SubstitutionList& list, const ReactionContext& context, float x) {
    ScaleText text =
        formatScale(rateScale(x, context.network.secondsPerPoint, context.network.timeScaleFactor));
    list.append("_SCALE", text.text());
    list.append("_K", context.k);
    list.append("_INC", context.inc);
}

// What a scenario "1" or "2" template is filled with: inputs A and B,
// output C, and their levels.
struct Scenario12Binding {
    const std::string& a;
    const std::string& b;
    const std::string& c;
    const char* maxA;
    const char* maxB;
    const char* maxC;
};

void writeScenario12(const ReactionContext& context, const TemplateText& chosen, SubstitutionList& list,
                     const Scenario12Binding& binding, float x) {
    list.clear();
    list.append("_A", binding.a);
    list.append("_B", binding.b);
    list.append("_C", binding.c);
    list.append("_MAXA", binding.maxA);
    list.append("_MAXB", binding.maxB);
    list.append("_MAXC", binding.maxC);
    appendCommon(list, context, x);
    list.append("_SCENARIO12", context.processName);
    context.cache.write(chosen, context.model.body, list);
}

}  // namespace

void instantiateScenario2(const ReactionContext& context, const TemplateSet& templates, SubstitutionList& list) {
    const char* from1 = context.entries[EdgeEntries::ReactantE1];
    const char* from2 = context.entries[EdgeEntries::ReactantE2];
    const char* to = context.entries[EdgeEntries::OutputReactant];
    required(from1, messages::checkFrom1, context, "\"_REACTANT_E1\" entry");
    required(from2, messages::checkFrom2, context, "\"_REACTANT_E2\" entry");
    required(to, messages::checkTo, context, "\"output reactant\" entry");

    const Node* e1 = findNode(&Network::nodeByLabel, from1, "label", "\"_REACTANT_E1\"", context);
    const Node* e2 = findNode(&Network::nodeByLabel, from2, "label", "\"_REACTANT_E2\"", context);
    const Node* o = findNode(&Network::nodeByLabel, to, "label", "\"output reactant\"", context);
    prefetchReactant(context, e1);
    prefetchReactant(context, e2);
    prefetchReactant(context, o);

    const std::string& nameE1 = nameOf(context, e1);
    const std::string& nameE2 = nameOf(context, e2);
    const std::string& nameO = nameOf(context, o);

    bool active1 = isTrue(context.entries[EdgeEntries::ActiveE1]);
    bool active2 = isTrue(context.entries[EdgeEntries::ActiveE2]);
    const TemplateText& chosen = active1 ? (active2 ? templates.scenario12AB : templates.scenario12A)
                                         : (active2 ? templates.scenario12B : templates.scenario12);

    noteIncrease(context, nameO);

    float scaleE1 = scaleOf(context, e1);
    float scaleE2 = scaleOf(context, e2);
    float scaleO = scaleOf(context, o);
    float product = scaleE1 * scaleE2;
    float quotient = product / scaleO;
    float x = 1.0f / quotient;

    // A braced list is evaluated in order, so the levels are looked up,
    // and fail, in the order of the placeholders.
    writeScenario12(context, chosen, list,
                    {nameE1, nameE2, nameO, levelsOf(context, e1), levelsOf(context, e2), levelsOf(context, o)}, x);
}

void instantiateScenario1(const ReactionContext& context, const TemplateSet& templates, SubstitutionList& list) {
    SourceTarget nodes = sourceAndTarget(context);
    const std::string& nameS = nameOf(context, nodes.source);
    const std::string& nameT = nameOf(context, nodes.target);

    const TemplateText& chosen = context.activation ? templates.scenario12A : templates.scenario12AB;
    noteIncrease(context, nameT);

    float x = 1.0f / scaleOf(context, nodes.source);

    const char* levelsS = levelsOf(context, nodes.source);
    const char* levelsT = levelsOf(context, nodes.target);
    writeScenario12(context, chosen, list, {nameS, nameT, nameT, levelsS, levelsT, levelsT}, x);
}

void instantiateScenario0(const ReactionContext& context, const TemplateSet& templates, SubstitutionList& list) {
    SourceTarget nodes = sourceAndTarget(context);
    const std::string& nameS = nameOf(context, nodes.source);
    const std::string& nameT = nameOf(context, nodes.target);

    noteIncrease(context, nameT);

    float scaleS = scaleOf(context, nodes.source);
    float scaleT = scaleOf(context, nodes.target);
    float quotient = scaleS / scaleT;
    float x = 1.0f / quotient;

    list.clear();
    list.append("_A", nameS);
    list.append("_B", nameT);
    list.append("_MAXB", levelsOf(context, nodes.target));
    appendCommon(list, context, x);
    list.append("_SCENARIO0", context.processName);
    context.cache.write(templates.scenario0, context.model.body, list);
}

}  // namespace quorvel
