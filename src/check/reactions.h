// The converter's walk over the reactions, done again without stopping:
// every check it makes on an edge and its reactants, in its order and by
// its rules (network/reaction_rules.h), and what the model gets from each
// value it copies in.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "network/finding.h"
#include "network/network.h"

namespace quorvel::check {

// A reactant node named by a reaction that the converter instantiates.
struct NamedReactant {
    const Node* node;
    const Node* edge;
    const char* source;  // the text its model name is made of
};

// What the other families need to know of the reactions.
struct ReactionUse {
    std::vector<NamedReactant> named;         // in the converter's naming order
    std::vector<const Node*> resolved;        // every node an edge finds, named or not
    std::vector<std::string_view> labelsUsed;  // labels that edges resolve
    std::vector<std::string_view> idsUsed;     // ids that edges resolve
    std::size_t processes = 0;                 // edges that become a process
    std::size_t edgesSkipped = 0;              // edges whose k reads as 0
    bool stopped = false;                      // the converter would stop
};

// Marks the first error the converter stops on with a note saying so.
ReactionUse checkReactions(const Network& network, Findings& findings);

}  // namespace quorvel::check
