#include "convert/scenario_bindings.h"

#include <initializer_list>
#include <iterator>
#include <string_view>

#include "base/printable.h"
#include "convert/messages.h"
#include "convert/reactant_naming.h"
#include "network/attribute_lookup.h"
#include "network/element_description.h"
#include "network/rate_scale.h"
#include "network/reaction_rules.h"

namespace quorvel {
namespace {

const char* const owner = messages::instantiateModel;

template <typename Element>
[[noreturn]] void failAt(Element element, const std::string& what) {
    quorvel::failAt(owner, element, what);
}

// The text naming the role's node; its absence fails the role's check.
template <typename Graph>
const char* keyOf(const ReactantRole& role, const ReactionContext<Graph>& context) {
    const char* key = role.attribute ? edgeAttribute(context.edge, role.key) : context.entries[role.entry];
    if (!key)
        failCheck(role.check, owner,
                  describeElement(context.edge) + " has no \"" + role.key + "\" " +
                      (role.attribute ? "attribute" : "entry"),
                  startOf(context.edge));
    return key;
}

template <typename Graph>
typename GraphTypes<Graph>::NodeRef findNode(const ReactantRole& role, const char* key,
                                             const ReactionContext<Graph>& context) {
    typename GraphTypes<Graph>::NodeRef node = role.attribute ? context.network.nodeById(key) : context.network.nodeByLabel(key);
    if (!node)
        failAt(context.edge, std::string("no node has the ") + (role.attribute ? "id" : "label") + " \"" +
                                 printable(key) + "\" named by \"" + role.key + "\"");
    return node;
}

// The node's "levels", from its facts.
template <typename Graph>
const char* levelsOf(const ReactantFacts& facts) {
    if (!facts.levels) failAt(static_cast<typename GraphTypes<Graph>::NodeRef>(facts.node), "no \"levels\" entry");
    return facts.levels;
}

// reactantScale of the node's "levels scale factor", from its facts.
template <typename Graph>
float scaleOf(const ReactantFacts& facts) {
    if (!facts.levelsScaleFactor)
        failAt(static_cast<typename GraphTypes<Graph>::NodeRef>(facts.node), "no \"levels scale factor\" entry");
    return facts.scale;
}

// A scenario's reactants, resolved in the order of its roles: every key,
// then every node, their names, the scales, the levels, each step failing
// at its first missing value.
template <typename Graph>
struct Reactants {
    typename GraphTypes<Graph>::NodeRef nodes[3];
    ReactantFacts* facts[3];
    const std::string* names[3];
    const char* levels[3];  // null where the role needs none
    float x;                // the rate's base value
};

// What getReactantName gives for the node, read once per node.
template <typename NodeRef>
ReactantFacts& factsOf(NodeRef node, ReactantFactsTable& facts, ReactantTable& reactants) {
    if (ReactantFacts* known = facts.known(node)) return *known;
    const char* values[5];
    readNodeEntries(node, values);
    const char* source = nameSourceOf(values[0], values[1], node);
    return facts.add(node, source, values, treeNode(node), reactants);
}

template <typename Graph>
Reactants<Graph> resolve(const ReactionContext<Graph>& context, Scenario scenario) {
    const ScenarioRoles& roles = rolesOf(scenario);
    const char* keys[3];
    typename GraphTypes<Graph>::NodeRef nodes[3];
    for (std::size_t i = 0; i < roles.count; ++i) keys[i] = keyOf(roles.roles[i], context);
    for (std::size_t i = 0; i < roles.count; ++i) nodes[i] = findNode(roles.roles[i], keys[i], context);
    // A reactant node sits anywhere in the document; its first walk (for
    // its name) would wait on memory child by child. Asking for all of it
    // at once lets those waits overlap, and those of the other reactants.
    for (std::size_t i = 0; i < roles.count; ++i)
        if (!context.facts.isKnown(nodes[i])) prefetchHead(nodes[i]);
    Reactants<Graph> r{};
    for (std::size_t i = 0; i < roles.count; ++i) r.nodes[i] = nodes[i];
    // What getReactantName gives for each node, read once per node.
    for (std::size_t i = 0; i < roles.count; ++i) {
        r.facts[i] = &factsOf(nodes[i], context.facts, context.model.reactants);
        r.names[i] = &r.facts[i]->entry->key;
    }
    float scales[3];
    std::size_t scaled = 0;
    for (std::size_t i = 0; i < roles.count; ++i)
        if (roles.roles[i].needsScale) scales[scaled++] = scaleOf<Graph>(*r.facts[i]);
    for (std::size_t i = 0; i < roles.count; ++i)
        if (roles.roles[i].needsLevels) r.levels[i] = levelsOf<Graph>(*r.facts[i]);
    r.x = baseValue(scenario, scales);
    return r;
}

// Each name goes into the registry once: the output's facts remember it.
template <typename Graph>
void noteIncrease(const ReactionContext<Graph>& context, ReactantFacts& output) {
    if (output.increased || !isIncrease(context.inc)) return;
    context.model.increasedReactants.insert(output.entry->key, true);
    output.increased = true;
}

template <typename Graph>
const ScaleText& scaleTextOf(const ReactionContext<Graph>& context, float x) {
    return context.scales.of(x);
}

// The placeholders of each scenario's templates, in the order of the
// texts its records give: the inputs A and B, the output C, their levels,
// then the rate and the process.
constexpr const char* scenario12Placeholders[] = {"_A",     "_B", "_C",   "_MAXA", "_MAXB",      "_MAXC",
                                                  "_SCALE", "_K", "_INC", "_SCENARIO12"};
constexpr const char* scenario0Placeholders[] = {"_A", "_B", "_MAXB", "_SCALE", "_K", "_INC", "_SCENARIO0"};

template <std::size_t N>
const CompiledTemplate* cut(const TemplateText& text, TemplateCache& cache, const char* const (&placeholders)[N]) {
    // Where the cuts fall depends on the placeholders alone.
    SubstitutionList list;
    for (const char* placeholder : placeholders) list.append(placeholder, "");
    return &cache.compiled(text, list);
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

template <typename Graph>
void recordScenario12(const ReactionContext<Graph>& context, const CompiledTemplate& chosen,
                      const Scenario12Binding& binding, const ScaleText& scale) {
    const char* texts[] = {binding.a.c_str(), binding.b.c_str(), binding.c.c_str(), binding.maxA,
                           binding.maxB,      binding.maxC,      scale.buffer,      context.k,
                           context.inc,       context.processName.c_str()};
    static_assert(std::size(texts) == std::size(scenario12Placeholders));
    context.model.body.record(chosen, texts);
}

template <typename Graph>
RecordedReactant recorded(const Reactants<Graph>& r, std::size_t role, bool active) {
    return RecordedReactant{treeNode(r.nodes[role]), r.names[role], r.levels[role], active};
}

// Inputs as the template's factors take them, the output it changes.
template <typename Graph>
void tell(const ReactionContext<Graph>& context, Scenario scenario, const ScaleText& scale,
          std::initializer_list<RecordedReactant> inputs, const RecordedReactant& output) {
    if (!context.listener) return;
    ReactionRecord record;
    record.edge = treeEdge(context.edge);
    record.processName = &context.processName;
    record.scenario = scenario;
    record.k = context.k;
    record.inc = context.inc;
    for (const RecordedReactant& input : inputs) record.inputs[record.inputCount++] = input;
    record.output = output;
    record.scale = scale;
    context.listener->reaction(record);
}

}  // namespace

CutTemplates cutTemplates(const TemplateSet& templates, TemplateCache& cache) {
    return CutTemplates{cut(templates.scenario0, cache, scenario0Placeholders),
                        cut(templates.scenario12, cache, scenario12Placeholders),
                        cut(templates.scenario12A, cache, scenario12Placeholders),
                        cut(templates.scenario12B, cache, scenario12Placeholders),
                        cut(templates.scenario12AB, cache, scenario12Placeholders)};
}

template <typename Graph>
void instantiateScenario2(const ReactionContext<Graph>& context, const CutTemplates* templates) {
    Reactants<Graph> r = resolve(context, Scenario::Two);
    bool active1 = isActiveFlag(context.entries[EdgeEntries::ActiveE1]);
    bool active2 = isActiveFlag(context.entries[EdgeEntries::ActiveE2]);
    noteIncrease(context, *r.facts[2]);
    const ScaleText& scale = scaleTextOf(context, r.x);
    tell(context, Scenario::Two, scale, {recorded(r, 0, active1), recorded(r, 1, active2)}, recorded(r, 2, true));
    if (!templates) return;
    const CompiledTemplate* chosen = active1 ? (active2 ? templates->scenario12AB : templates->scenario12A)
                                             : (active2 ? templates->scenario12B : templates->scenario12);
    recordScenario12(context, *chosen, {*r.names[0], *r.names[1], *r.names[2], r.levels[0], r.levels[1], r.levels[2]},
                     scale);
}

template <typename Graph>
void instantiateScenario1(const ReactionContext<Graph>& context, const CutTemplates* templates) {
    Reactants<Graph> r = resolve(context, Scenario::One);
    noteIncrease(context, *r.facts[1]);
    const ScaleText& scale = scaleTextOf(context, r.x);
    // An activation works on the target's inactive part, an inhibition on its active part.
    tell(context, Scenario::One, scale, {recorded(r, 0, true), recorded(r, 1, !context.activation)},
         recorded(r, 1, true));
    if (!templates) return;
    const CompiledTemplate* chosen = context.activation ? templates->scenario12A : templates->scenario12AB;
    recordScenario12(context, *chosen, {*r.names[0], *r.names[1], *r.names[1], r.levels[0], r.levels[1], r.levels[1]},
                     scale);
}

template <typename Graph>
void instantiateScenario0(const ReactionContext<Graph>& context, const CutTemplates* templates) {
    Reactants<Graph> r = resolve(context, Scenario::Zero);
    noteIncrease(context, *r.facts[1]);
    const ScaleText& scale = scaleTextOf(context, r.x);
    tell(context, Scenario::Zero, scale, {recorded(r, 0, true)}, recorded(r, 1, true));
    if (!templates) return;
    const char* texts[] = {r.names[0]->c_str(), r.names[1]->c_str(), r.levels[1], scale.buffer,
                           context.k,           context.inc,         context.processName.c_str()};
    static_assert(std::size(texts) == std::size(scenario0Placeholders));
    context.model.body.record(*templates->scenario0, texts);
}

template <typename Graph>
ReactantLookahead<Graph> lookAhead(const Graph& network, typename GraphTypes<Graph>::Edge edge,
                                   const EdgeEntries& entries) {
    ReactantLookahead<Graph> ahead;
    // The loop has not checked this edge yet: it may lack any entry.
    const char* text = entries[EdgeEntries::Scenario];
    if (!text) return ahead;
    Scenario scenario = scenarioOf(text);
    if (scenario == Scenario::Unknown) return ahead;
    for (const ReactantRole& role : rolesOf(scenario)) {
        const char* key = role.attribute ? edgeAttribute(edge, role.key) : entries[role.entry];
        if (!key) continue;
        const auto& index = role.attribute ? network.nodesById : network.nodesByLabel;
        std::size_t hash = GraphTypes<Graph>::Index::hashOf(key);
        index.prefetchSlot(hash);
        ahead.hashes[ahead.count] = hash;
        ahead.indexes[ahead.count++] = &index;
    }
    return ahead;
}

template <typename Graph>
void prefetchEntries(const ReactantLookahead<Graph>& ahead) {
    for (std::size_t i = 0; i < ahead.count; ++i)
        if (const auto* entry = ahead.indexes[i]->likelyEntry(ahead.hashes[i])) __builtin_prefetch(entry);
}

template <typename Graph>
void prefetchNodes(const ReactantLookahead<Graph>& ahead, const ReactantFactsTable& facts) {
    for (std::size_t i = 0; i < ahead.count; ++i) {
        const auto* entry = ahead.indexes[i]->likelyEntry(ahead.hashes[i]);
        if (!entry) continue;
        __builtin_prefetch(entry->key.data());
        facts.prefetchSlot(entry->value);
    }
}

// The two readings' instances.
#define QUORVEL_BINDINGS_FOR(Graph)                                                                          \
    template void instantiateScenario2<Graph>(const ReactionContext<Graph>&, const CutTemplates*);          \
    template void instantiateScenario1<Graph>(const ReactionContext<Graph>&, const CutTemplates*);          \
    template void instantiateScenario0<Graph>(const ReactionContext<Graph>&, const CutTemplates*);          \
    template ReactantLookahead<Graph> lookAhead<Graph>(const Graph&, GraphTypes<Graph>::Edge,               \
                                                       const EdgeEntries&);                                 \
    template void prefetchEntries<Graph>(const ReactantLookahead<Graph>&);                                   \
    template void prefetchNodes<Graph>(const ReactantLookahead<Graph>&, const ReactantFactsTable&);
QUORVEL_BINDINGS_FOR(Network)
QUORVEL_BINDINGS_FOR(ScannedNetwork)
#undef QUORVEL_BINDINGS_FOR

}  // namespace quorvel
