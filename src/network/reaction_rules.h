// What a reaction needs and what its values mean, as the reaction loop
// reads an edge: the reactants each scenario names and where it finds
// them, which of their values it needs, the base value of its rate, and
// what makes an edge an activation. The converter instantiates by these
// rules and the checker reports against them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "network/edge_entries.h"

namespace quorvel {

enum class Scenario { Zero, One, Two, Unknown };

// The "scenario" entry's text: exactly "0", "1" or "2"; any other text
// (" 1" included) is Unknown and instantiates nothing.
Scenario scenarioOf(const char* text);

// One reactant a scenario names, in the order the loop resolves them.
struct ReactantRole {
    const char* key;       // the entry's key, or the edge's attribute name
    bool attribute;        // an XML attribute of the edge naming a node id; else an entry naming a label
    EdgeEntries::Key entry;  // the entry, when not an attribute
    const char* check;     // the converter's check that fails when it is missing
    bool needsScale;       // its "levels scale factor" enters the rate
    bool needsLevels;      // its "levels" enters the template
};

struct ScenarioRoles {
    ReactantRole roles[3];
    std::size_t count;
    const ReactantRole* begin() const { return roles; }
    const ReactantRole* end() const { return roles + count; }
};

// Scenario "2": inputs "_REACTANT_E1" and "_REACTANT_E2", output "output
// reactant", all node labels. "1": the edge's source acts on its target.
// "0": the source changes the target. `scenario` is not Unknown.
const ScenarioRoles& rolesOf(Scenario scenario);

// The base value x of the rate scale, from s(R) of the roles that need a
// scale, in role order, formed in single precision as the rate defines it.
float baseValue(Scenario scenario, const float* scales);

// A rate constant that reads as 0 drops the reaction: no process, no
// template.
bool dropsReaction(const char* k);

// An edge the converter makes a reaction of: a "k" that is not dropped.
bool isReaction(const Node* edge);

// The arrow type that makes an edge an activation: exactly "6".
bool isActivation(const char* arrowType);

// An increment above 0 raises its output reactant.
bool isIncrease(const char* increment);

// An activation must raise, every other edge must not.
bool incrementFits(bool activation, const char* increment);

// The template gets the increment's text as written, so the model must
// read it as one int: an int literal in range, maybe after a minus sign,
// blanks around it aside.
bool isModelIncrement(const char* increment);

// An "_REACTANT_ACT_E1"/"_REACTANT_ACT_E2" entry makes its input active
// only as the exact text "true".
bool isActiveFlag(const char* text);

// The process of the reaction numbered `number` (from 1, in edge order
// among the reactions not dropped): "Reaction1", "Reaction2", ...
std::string processName(std::size_t number);

// Whether `name` is the process name of one of the first `processes`
// reactions.
bool isProcessName(std::string_view name, std::size_t processes);

}  // namespace quorvel
