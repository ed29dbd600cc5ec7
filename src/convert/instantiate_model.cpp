/*
 * Turns each kept edge of a network into a numbered process of the model, in edge order. One
 * templated loop serves both the document's tree (Network) and the scan's records
 * (ScannedNetwork). Each edge passes the same checks in a fixed order: k present, whether k drops
 * it, arrow type, numbering, increment, then scenario; the first failure throws. The scenario
 * picks the instantiation for the edge, while the listener, when one is given, hears of dropped
 * and unknown-scenario edges. Entries and reactant lookups are read a few edges ahead through a
 * small ring, so their memory waits overlap.
 */
#include "convert/instantiate_model.h"

#include <cstdint>
#include <limits>
#include <type_traits>

#include "base/failure.h"
#include "base/printable.h"
#include "network/edge_entries.h"
#include "convert/messages.h"
#include "convert/reactant_facts.h"
#include "convert/scenario_bindings.h"
#include "convert/template_cache.h"
#include "network/attribute_lookup.h"
#include "network/element_description.h"
#include "network/reaction_rules.h"

namespace quorvel {
namespace {

template <typename Edge>
void checkIncrement(Edge edge, const char* type, const char* inc, bool activation) {
    // A missing increment fails before incrementFits is consulted.
    if (!inc) {
        failCheck(messages::checkIncrement, messages::instantiateModel,
                  describeElement(edge) + " has no \"increment\" entry", startOf(edge));
    }
    // As the message states, an activation needs an increment above 0, and any other arrow type
    // needs one that is not above 0.
    if (!incrementFits(activation, inc)) {
        std::string detail = describeElement(edge) +
                             (activation ? " is an activation (arrow type \"6\") but its increment \""
                                         : " is not an activation (arrow type \"" + printable(type) +
                                               "\") but its increment \"") +
                             printable(inc) + (activation ? "\" is not above 0" : "\" is above 0");
        failCheck(messages::checkIncrement, messages::instantiateModel, detail, startOf(edge));
    }
}

// Without templates it writes no body and only tells the listener.
// `Reading` is a const Network, or a ScannedNetwork whose edges it gives
// back as it passes them.
template <typename Reading>
void reactionLoop(Reading& network, Model& model, const CutTemplates* templates, ReactionListener* listener) {
    using Graph = std::remove_const_t<Reading>;
    using Edge = typename GraphTypes<Graph>::Edge;
    constexpr bool tree = std::is_same_v<Graph, Network>;
    ReactantFactsTable facts;
    // Built once per model and kept there, because the body's records point into these texts.
    ScaleTexts& scales = model.scales.emplace(network.secondsPerPoint, network.timeScaleFactor);
    std::int32_t counter = 0;
    const std::size_t edgeCount = network.edges.size();
    // At most one process per edge: filled without ever being copied.
    model.processNames.reserve(edgeCount);
    if constexpr (tree) model.processEdges.reserve(edgeCount);

    // An edge's entries are read, and its reactants' lookups asked of
    // memory, a few edges before the loop gets to it, each stage of the
    // lookups an edge after the one it waits on: the finds then meet their
    // slots, entries, keys and nodes in the cache instead of waiting on
    // each in turn.
    constexpr std::size_t ahead = 3;
    // With ahead 3 and a ring of 4, at edge 5 readAhead(8) refills slot 0, the slot edge 4 used.
    // Slots 1 to 3 still hold edges 5 to 7.
    constexpr std::size_t ring = ahead + 1;
    EdgeEntries entriesAhead[ring];
    ReactantLookahead<Graph> lookups[ring];
    auto readAhead = [&](std::size_t i) {
        if (i + 1 < edgeCount) prefetchEdge(edgeAt(network, i + 1));
        entriesAhead[i % ring] = edgeEntriesOf(edgeAt(network, i));
        lookups[i % ring] = lookAhead(network, edgeAt(network, i), entriesAhead[i % ring]);
    };
    if (edgeCount) prefetchEdge(edgeAt(network, 0));
    // Primes the first three slots; a network with fewer edges fills fewer.
    for (std::size_t i = 0; i < ahead && i < edgeCount; ++i) readAhead(i);

    for (std::size_t index = 0; index < edgeCount; ++index) {
        passedEdgesBefore(network, index);
        const Edge edge = edgeAt(network, index);
        if (index + ahead < edgeCount) readAhead(index + ahead);
        if (index + 2 < edgeCount) prefetchEntries(lookups[(index + 2) % ring]);
        if (index + 1 < edgeCount) prefetchNodes(lookups[(index + 1) % ring], facts);
        // Copied out, because the next edge's readAhead refills this slot.
        const EdgeEntries entries = entriesAhead[index % ring];
        const char* k = entries[EdgeEntries::K];
        if (!k) failAt(messages::instantiateModel, edge, "no \"k\" entry");
        // A dropped edge takes no number and makes no process; only the tree reading reports it to
        // a listener.
        if (dropsReaction(k)) {
            if constexpr (tree) {
                if (listener) listener->dropped(edge);
            }
            continue;
        }

        const char* scenario = entries[EdgeEntries::Scenario];
        const char* type = arrowTypeOf(edge);
        const char* inc = entries[EdgeEntries::Increment];
        if (!type) {
            failCheck(messages::checkType, messages::instantiateModel,
                      describeElement(edge) + " has no \"cy:targetArrow\" on its first \"graphics\" child",
                      startOf(edge));
        }
        bool activation = isActivation(type);

        // Tested before ++counter, so the signed counter never overflows. The 2147483647th
        // reaction is still numbered, and the next one fails.
        if (counter == std::numeric_limits<std::int32_t>::max()) {
            throw Failure(FailureCause::Content,
                          std::string(messages::instantiateModel) + ": more reactions than can be numbered",
                          startOf(edge));
        }
        ++counter;
        // Numbering starts at 1 and counts only kept edges.
        model.processNames.push_back(processName(static_cast<std::size_t>(counter)));
        if constexpr (tree) model.processEdges.push_back(edge);

        // Increment and scenario are checked only after the edge is numbered; this order decides
        // which failure a faulty edge reports.
        checkIncrement(edge, type, inc, activation);
        if (!scenario) {
            failCheck(messages::checkScenario, messages::instantiateModel,
                      describeElement(edge) + " has no \"scenario\" entry", startOf(edge));
        }

        ReactionContext<Graph> context{network, model, edge, entries, facts, scales, inc, k, activation,
                                model.processNames.back(), listener};
        switch (scenarioOf(scenario)) {
        case Scenario::Two: instantiateScenario2(context, templates); break;
        case Scenario::One: instantiateScenario1(context, templates); break;
        case Scenario::Zero: instantiateScenario0(context, templates); break;
        // The listener gets the edge, its process name, k and increment; nothing is written to the
        // body.
        case Scenario::Unknown:  // a process without a template, as written
            if (listener) {
                ReactionRecord record;
                record.edge = treeEdge(edge);
                record.processName = &model.processNames.back();
                record.k = k;
                record.inc = inc;
                listener->reaction(record);
            }
            break;
        }
    }
}

}  // namespace

void instantiateModel(const Network& network, Model& model, const std::string& templateFolder) {
    // Kept with the model: the body's records refer to the templates' texts.
    const TemplateSet& templates = model.templates.emplace(loadTemplateSet(templateFolder));
    const CutTemplates cut = cutTemplates(templates, model.cache);
    reactionLoop(network, model, &cut, nullptr);
}

void instantiateScanned(ScannedNetwork& network, Model& model, const std::string& templateFolder) {
    const TemplateSet& templates = model.templates.emplace(loadTemplateSet(templateFolder));
    const CutTemplates cut = cutTemplates(templates, model.cache);
    reactionLoop(network, model, &cut, nullptr);
}

// A null template set tells the scenarios to write no body.
void recordReactions(const Network& network, Model& model, ReactionListener& listener) {
    reactionLoop(network, model, nullptr, &listener);
}

}  // namespace quorvel
