// The three scenario bindings: each resolves a reaction's reactants, picks
// its template, computes its rate scale and writes it to the model body.
// Without templates they write nothing and only tell the listener.
#pragma once

#include <string>

#include "network/edge_entries.h"
#include "convert/model.h"
#include "convert/network_reading.h"
#include "convert/reactant_facts.h"
#include "convert/reaction_record.h"
#include "convert/scale_texts.h"
#include "convert/substitution.h"
#include "convert/template_cache.h"
#include "convert/template_set.h"
#include "network/network.h"
#include "xml/xml.h"

namespace quorvel {

// A reaction being instantiated, from either reading of the network
// (network_reading.h).
template <typename Graph>
struct ReactionContext {
    const Graph& network;
    Model& model;
    typename GraphTypes<Graph>::Edge edge;
    const EdgeEntries& entries;  // the edge's entries
    ReactantFactsTable& facts;   // what the run has read of reactant nodes
    ScaleTexts& scales;          // the rate scales' texts made so far
    const char* inc;   // the edge's "increment"
    const char* k;     // the edge's "k", as written
    bool activation;   // the arrow type is exactly "6"
    const std::string& processName;
    ReactionListener* listener;  // told of the reaction when not null
};

// The five reaction templates, each cut once for the placeholders its
// scenario fills.
struct CutTemplates {
    const CompiledTemplate* scenario0;
    const CompiledTemplate* scenario12;
    const CompiledTemplate* scenario12A;
    const CompiledTemplate* scenario12B;
    const CompiledTemplate* scenario12AB;
};
CutTemplates cutTemplates(const TemplateSet& templates, TemplateCache& cache);

// The lookups of a reaction some edges ahead, asked of memory in the
// stages where a find would wait: the index slots of its reactants' keys
// (lookAhead), then the entries found there (prefetchEntries), then their
// keys' bytes and the facts' slots of their nodes (prefetchNodes). Each
// stage runs an edge or so after the one before, once its loads are in;
// none fails, changes anything or decides anything: a key that is missing
// or not found is only not asked for, and the finds check all as before.
template <typename Graph>
struct ReactantLookahead {
    std::size_t hashes[3];
    const typename GraphTypes<Graph>::Index* indexes[3];
    std::size_t count = 0;
};
template <typename Graph>
ReactantLookahead<Graph> lookAhead(const Graph& network, typename GraphTypes<Graph>::Edge edge,
                                   const EdgeEntries& entries);
template <typename Graph>
void prefetchEntries(const ReactantLookahead<Graph>& ahead);
template <typename Graph>
void prefetchNodes(const ReactantLookahead<Graph>& ahead, const ReactantFactsTable& facts);

// Scenario "2": inputs "_REACTANT_E1", "_REACTANT_E2" and output
// "output reactant", all node labels.
template <typename Graph>
void instantiateScenario2(const ReactionContext<Graph>& context, const CutTemplates* templates);
// Scenario "1": the edge's source acts on its target, which is both input
// and output.
template <typename Graph>
void instantiateScenario1(const ReactionContext<Graph>& context, const CutTemplates* templates);
// Scenario "0": the edge's source changes its target.
template <typename Graph>
void instantiateScenario0(const ReactionContext<Graph>& context, const CutTemplates* templates);

}  // namespace quorvel
