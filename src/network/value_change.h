// A change of one of a network's values, as a user writes it: `MEK=0`,
// `MEK.initialConcentration=0`, `MEK.levels=20`, `e14.k=0.05`,
// `e14.k*=2`, `e14.scenario=1`, `e14.increment=-1`,
// `graph.timeScaleFactor=60`. What each value may be is
// decided here, by the converter's own number rules, so that a change
// cannot make a reaction vanish by a misread text.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

enum class ValueField {
    InitialLevel,     // a node's "initialConcentration" (copied into the model)
    Levels,           // a node's "levels" (copied into the model)
    RateConstant,     // an edge's "k"
    Scenario,         // an edge's "scenario" (which reactants it names, which template)
    Increment,        // an edge's "increment" (copied into the model)
    SecondsPerPoint,  // the graph setting "seconds per point"
    TimeScaleFactor,  // the graph setting "time scale factor"
};

// The entry key the field is stored under ("initialConcentration", "k",
// "seconds per point", ...), and its name in a change ("initialConcentration",
// "k", "secondsPerPoint", ...).
const char* entryKey(ValueField field);
const char* fieldName(ValueField field);

// Nodes carry initial levels and levels, edges rate constants, scenarios
// and increments, the graph its settings.
enum class Holder { Node, Edge, Graph };
Holder holderOf(ValueField field);

// A value's name: the element's label or id (empty for the graph) and the field.
struct ValueName {
    std::string element;
    ValueField field = ValueField::InitialLevel;

    // As written back in tables and condition names: "MEK", "e14.k", "graph.secondsPerPoint".
    std::string text() const;
};

// A bare label names the node's initial level; `LABEL.FIELD` a field, the
// last dot deciding so that labels may hold dots; `graph.FIELD` (or the
// setting's key, "graph.seconds per point") a setting. Throws Failure
// (Content) when the text names no field it could be, or is empty.
ValueName parseValueName(std::string_view text);

struct ValueChange {
    ValueName name;
    bool relative = false;  // `*=`: the value is a factor of the network's own
    std::string value;      // the text after `=` (`*=`), blanks trimmed
    double number = 0;      // its value
};

// NAME=VALUE or NAME*=FACTOR. The value must be a whole number text as the
// converter reads it (`0,05` is refused, not read as 0), and fit its field:
// levels whole and above 0, initial levels whole and at least 0, k at least
// 0 (0 takes the reaction out), a scenario one the converter instantiates,
// an increment an int the model reads, settings above 0, factors above 0
// and only for k and the settings. What a scenario or an increment needs
// of its edge is checked where the edge is known (checkEdgeValue). Throws
// Failure (Content) naming the fault.
ValueChange parseValueChange(std::string_view text);

// The text a field gets for a change: the change's own value, or for a
// relative change the product with `current` (the network's text, which
// must itself be read whole), written with as few digits as give the same
// double back. Throws Failure (Content) when `current` is not a number.
std::string changedText(const ValueChange& change, const char* current);

// `value` with as few significant digits as give the same double back.
std::string shortestText(double value);

}  // namespace quorvel
