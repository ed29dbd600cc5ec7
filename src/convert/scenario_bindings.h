// The three scenario bindings: each resolves a reaction's reactants, picks
// its template, computes its rate scale and writes it to the model body.
// Without templates they write nothing and only tell the listener.
#pragma once

#include <string>

#include "network/edge_entries.h"
#include "convert/model.h"
#include "convert/reactant_facts.h"
#include "convert/reaction_record.h"
#include "convert/substitution.h"
#include "convert/template_cache.h"
#include "convert/template_set.h"
#include "network/network.h"
#include "xml/xml.h"

namespace quorvel {

struct ReactionContext {
    const Network& network;
    Model& model;
    const Node* edge;
    const EdgeEntries& entries;  // the edge's entries
    ReactantFactsTable& facts;   // what the run has read of reactant nodes
    TemplateCache& cache;        // the templates, cut for their lists
    const char* inc;   // the edge's "increment"
    const char* k;     // the edge's "k", as written
    bool activation;   // the arrow type is exactly "6"
    const std::string& processName;
    ReactionListener* listener;  // told of the reaction when not null
};

// Scenario "2": inputs "_REACTANT_E1", "_REACTANT_E2" and output
// "output reactant", all node labels.
void instantiateScenario2(const ReactionContext& context, const TemplateSet* templates, SubstitutionList& list);
// Scenario "1": the edge's source acts on its target, which is both input
// and output.
void instantiateScenario1(const ReactionContext& context, const TemplateSet* templates, SubstitutionList& list);
// Scenario "0": the edge's source changes its target.
void instantiateScenario0(const ReactionContext& context, const TemplateSet* templates, SubstitutionList& list);

}  // namespace quorvel
