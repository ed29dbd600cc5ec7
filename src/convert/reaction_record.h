// A reaction as the reaction loop made it, in the network's terms: for
// programs that write the same reactions in another form than the model's
// templates (quorvel-sbml). The loop reports each one as it goes, after
// the same checks, in the same order.
#pragma once

#include <cstddef>
#include <string>

#include "network/rate_scale.h"
#include "network/reaction_rules.h"
#include "xml/xml.h"

namespace quorvel {

struct RecordedReactant {
    const Node* node = nullptr;
    const std::string* name = nullptr;  // its model name, the registry's own copy
    const char* levels = nullptr;       // the node's "levels" text; null where the template writes none
    bool active = true;                 // an input counts with its level X, else with levels - X
};

struct ReactionRecord {
    const Node* edge = nullptr;
    const std::string* processName = nullptr;  // "ReactionN"
    Scenario scenario = Scenario::Unknown;     // Unknown: the process has no template, nothing below is set
    const char* k = nullptr;                   // as written
    const char* inc = nullptr;                 // as written
    RecordedReactant inputs[2];                // in the rate's order of factors
    std::size_t inputCount = 0;
    RecordedReactant output;                   // the reactant the increment changes
    ScaleText scale{};                         // the rate scale, as written into the model
};

class ReactionListener {
public:
    virtual ~ReactionListener() = default;
    // Every numbered reaction, in order.
    virtual void reaction(const ReactionRecord& record) = 0;
    // An edge whose "k" reads as 0: no process, no number.
    virtual void dropped(const Node* edge) = 0;
};

// What the first comment line of the reaction's template says of it, as
// the shipped templates word it: "Reaction2: active Raf and inactive MEK
// change MEK by 1, k = 0.02, rate scale 0.0333333". The scenario is not
// Unknown.
std::string describeReaction(const ReactionRecord& record);

}  // namespace quorvel
