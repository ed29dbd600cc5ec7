/*
 * Holds the rules that turn an edge into a reaction. Scenario texts map to a Scenario, each
 * scenario has a fixed table of reactant roles, and baseValue combines the reactants' scales.
 * Small predicates decide whether an edge is a reaction at all, whether its arrow and increment
 * agree, and which names are process names.
 */
#include "network/reaction_rules.h"

#include "base/bytes.h"
#include "base/model_numbers.h"
#include "network/attribute_lookup.h"
#include "network/numbers.h"
#include "xml/xml.h"

namespace quorvel {
namespace {

// Roles named by an edge entry are looked up by label and always both scaled and given levels;
// id-based roles choose these per scenario.
constexpr ReactantRole byLabel(EdgeEntries::Key entry, const char* check) {
    return ReactantRole{edgeKeys[entry], false, entry, check, true, true};
}
constexpr ReactantRole byId(const char* attribute, const char* check, bool scale, bool levels) {
    return ReactantRole{attribute, true, EdgeEntries::Count, check, scale, levels};
}

constexpr std::string_view processPrefix = "Reaction";

constexpr ScenarioRoles scenario2{
    {byLabel(EdgeEntries::ReactantE1, "from1"), byLabel(EdgeEntries::ReactantE2, "from2"),
     byLabel(EdgeEntries::OutputReactant, "to")},
    3};
// Scenario "1" scales by the source alone; "0" writes only the target's
// levels.
constexpr ScenarioRoles scenario1{{byId("source", "from", true, true), byId("target", "to", false, true)}, 2};
constexpr ScenarioRoles scenario0{{byId("source", "from", true, false), byId("target", "to", true, true)}, 2};

}  // namespace

Scenario scenarioOf(const char* text) {
    if (sameText(text, "2")) return Scenario::Two;
    if (sameText(text, "1")) return Scenario::One;
    if (sameText(text, "0")) return Scenario::Zero;
    return Scenario::Unknown;
}

const ScenarioRoles& rolesOf(Scenario scenario) {
    // Unknown falls through to the scenario-0 roles.
    return scenario == Scenario::Two ? scenario2 : scenario == Scenario::One ? scenario1 : scenario0;
}

float baseValue(Scenario scenario, const float* scales) {
    switch (scenario) {
    case Scenario::Two: {
        // Each step rounds to float: with scales 2, 3 and 4 the product is 6, the quotient 1.5 and
        // the base 0.6667.
        float product = scales[0] * scales[1];
        float quotient = product / scales[2];
        return 1.0f / quotient;
    }
    case Scenario::One: return 1.0f / scales[0];
    default: {
        float quotient = scales[0] / scales[1];
        return 1.0f / quotient;
    }
    }
}

// A k that reads as zero drops the reaction, and so does text with no leading number.
bool dropsReaction(const char* k) { return readNumber(k).value == 0.0; }

bool isReaction(const Node* edge) {
    const char* k = getAtt(edgeKeys[EdgeEntries::K], edge->first_node());
    return k && !dropsReaction(k);
}

bool isActivation(const char* arrowType) { return sameText(arrowType, "6"); }

bool isIncrease(const char* increment) { return readInteger(increment) > 0; }

// An activation needs a positive increment and any other arrow a zero or negative one; an
// increment of "2" fits arrow 6 only.
bool incrementFits(bool activation, const char* increment) { return activation == isIncrease(increment); }

bool isModelIncrement(const char* increment) {
    const ModelNumber m = readModelNumber(trimmed(increment));
    return m.kind == ModelNumber::Integer && !m.beyondRange;
}

bool isActiveFlag(const char* text) { return text && sameText(text, "true"); }

std::string processName(std::size_t number) { return std::string(processPrefix) + std::to_string(number); }

bool isProcessName(std::string_view name, std::size_t processes) {
    if (name.substr(0, processPrefix.size()) != processPrefix) return false;
    std::string_view digits = name.substr(processPrefix.size());
    // Numbers are written without leading zeros, from 1.
    if (digits.empty() || digits[0] == '0' || digits.size() > 19) return false;
    std::size_t number = 0;
    for (char c : digits) {
        if (!isAsciiDigit(static_cast<unsigned char>(c))) return false;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number <= processes;
}

}  // namespace quorvel
