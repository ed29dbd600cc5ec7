// Conditions: named sets of changes to the network's values, from the
// command line (`--condition NAME:CHANGE[,CHANGE...]`) or from a
// conditions table (TSV: `conditionId`, then one column per value name,
// one row per condition). The unchanged network is the condition
// `reference`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/source.h"
#include "network/value_change.h"
#include "xml/xml.h"

namespace quorvel {

struct Condition {
    std::string id;
    std::vector<ValueChange> changes;  // applied in order
};

inline constexpr const char* referenceConditionId = "reference";
inline Condition referenceCondition() { return Condition{referenceConditionId, {}}; }

// "NAME:CHANGE[,CHANGE...]". Throws Failure (Usage) naming `option` and
// the text. With `network` (the top-level elements of a parsed network),
// each name is also resolved against it (findValue) and each value held to
// its edge (checkEdgeValue), so that a name matching nothing or two
// elements, or an increment against its arrow, is told at the option, not
// later.
Condition parseConditionOption(std::string_view text, const Node* network = nullptr,
                               std::string_view option = "--condition");

// A change given as an option's text (`--set e14.k=0.05`): parseValueChange
// (and findValue and checkEdgeValue with `network`), its failure a Usage one naming the option
// and the text.
ValueChange parseChangeOption(std::string_view text, const Node* network = nullptr,
                              std::string_view option = "--set");

// The table's rows in order. A cell is the value of its column's name
// (`e14.k*=2` is written as a column "e14.k*" with the factor in the
// cell); an empty cell changes nothing. Throws Failure (Content) placed
// at the cell (a pointer into the table's bytes, which `table` holds as
// loaded: a Source is never rewritten unless parsed as XML): an unknown
// value name, a value its field refuses, a row of another width, an empty
// or repeated condition id. With `network` (the top-level elements of a
// parsed network), each column's name is also resolved against it
// (findValue), its failure placed at the header cell.
std::vector<Condition> readConditionsTable(const Source& table, const Node* network = nullptr);

}  // namespace quorvel
