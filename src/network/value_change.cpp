/*
 * Parses and checks a user's value change by the converter's number rules, and computes the text a
 * changed field receives. A name is split at its last dot and matched against one table of field
 * names and entry keys, whose holder decides whether the part before the dot is a label or the
 * graph. parseValueChange then reads the value by that field's own rules and throws a Content
 * Failure naming the problem. For a relative change, changedText later multiplies the network's
 * current text by the factor and writes the product through shortestText.
 */
#include "network/value_change.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/failure.h"
#include "base/model_numbers.h"
#include "network/keys.h"
#include "network/numbers.h"
#include "network/reaction_rules.h"

namespace quorvel {
namespace {

// Pairs each field with its name in a change and its entry key; only the two graph settings spell
// the two differently.
struct FieldNames {
    ValueField field;
    const char* name;
    const char* key;
};

constexpr FieldNames fields[] = {
    {ValueField::InitialLevel, "initialConcentration", "initialConcentration"},
    {ValueField::Levels, "levels", "levels"},
    {ValueField::RateConstant, "k", "k"},
    {ValueField::Scenario, "scenario", "scenario"},
    {ValueField::Increment, "increment", "increment"},
    {ValueField::SecondsPerPoint, "secondsPerPoint", "seconds per point"},
    {ValueField::TimeScaleFactor, "timeScaleFactor", "time scale factor"},
};

// Linear search of the table; every enumerator has a row, so the fallback to the first row is
// reached only by a value outside the enum.
const FieldNames& namesOf(ValueField field) {
    for (const FieldNames& names : fields)
        if (names.field == field) return names;
    return fields[0];
}

[[noreturn]] void fail(const std::string& message) { throw Failure(FailureCause::Content, message); }

// A field's name in a change, or its entry key; the holder must fit.
const FieldNames* fieldNamed(std::string_view text, bool graph) {
    // Only rows whose holder matches are considered: after "graph." only the settings, after any
    // other element only node and edge fields, so "graph.k" and "MEK.secondsPerPoint" both find
    // nothing.
    for (const FieldNames& names : fields) {
        bool isSetting = holderOf(names.field) == Holder::Graph;
        if (isSetting != graph) continue;
        if (text == names.name || text == names.key) return &names;
    }
    return nullptr;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A number as the converter reads it: the whole text, nothing left over.
double wholeNumber(const std::string& text, const std::string& what) {
    // The reading records where it stopped, and whole() means it used the entire text; if "0,05"
    // stops after "0", the message reports it read as 0 with ",05" ignored, and because "0.05"
    // reads whole it adds the hint.
    Reading reading = readNumber(text.c_str());
    if (!reading.whole()) {
        std::string read = reading.nothing() ? "as 0" : "as " + std::string(text, 0, reading.end - text.c_str()) +
                                                              " (the rest, " + quoted(reading.rest()) + ", ignored)";
        // A decimal comma is the usual slip: show the text as it was meant.
        std::string meant = text;
        // Every comma becomes a point, and the hint is shown only when that repaired text reads
        // whole.
        std::replace(meant.begin(), meant.end(), ',', '.');
        fail(what + " " + quoted(text) + " is not a number as the converter reads it: it would be read " + read +
             (meant != text && readNumber(meant.c_str()).whole() ? "; write a decimal point: " + meant : ""));
    }
    // A whole reading may still give an infinite or NaN value, and such a value is refused here.
    if (!std::isfinite(reading.value)) fail(what + " " + quoted(text) + " is not a finite number");
    return reading.value;
}

// The model's own reading of the text is checked here, apart from the converter's: it must be of
// the Integer kind, in range, not negative, and above 0 when `positive` is set.
void checkModelInteger(const std::string& text, ValueField field, bool positive) {
    ModelNumber number = readModelNumber(text);
    if (number.kind != ModelNumber::Integer || number.beyondRange || number.negative ||
        (positive && number.integer == 0))
        fail(std::string("the ") + namesOf(field).name + " " + quoted(text) + " is not a whole number " +
             (positive ? "above 0" : "of at least 0") + " the model can hold");
}

}  // namespace

const char* entryKey(ValueField field) { return namesOf(field).key; }
const char* fieldName(ValueField field) { return namesOf(field).name; }

Holder holderOf(ValueField field) {
    switch (field) {
    case ValueField::InitialLevel:
    case ValueField::Levels: return Holder::Node;
    case ValueField::RateConstant:
    case ValueField::Scenario:
    case ValueField::Increment: return Holder::Edge;
    case ValueField::SecondsPerPoint:
    case ValueField::TimeScaleFactor: return Holder::Graph;
    }
    return Holder::Node;
}

// Inverse of parseValueName for display: a setting ignores element, an initial level is the bare
// label, and any other field joins with a dot, so {"e14", RateConstant} gives "e14.k".
std::string ValueName::text() const {
    if (holderOf(field) == Holder::Graph) return std::string("graph.") + fieldName(field);
    if (field == ValueField::InitialLevel) return element;
    return element + "." + fieldName(field);
}

// Because the last dot splits, "a.b.k" is element "a.b" with field k, while "v1.2", whose text
// after the dot is no field, falls through and names the initial level of a node labelled "v1.2".
ValueName parseValueName(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) fail("a change names no value");
    std::size_t dot = text.rfind('.');
    if (dot != std::string_view::npos) {
        std::string_view element = text.substr(0, dot), field = text.substr(dot + 1);
        if (const FieldNames* names = fieldNamed(field, element == "graph"))
            return ValueName{holderOf(names->field) == Holder::Graph ? std::string() : std::string(element),
                             names->field};
        // Only an unknown suffix after "graph" is an error; after any other element the whole text
        // is taken as a label.
        if (element == "graph")
            fail("the graph has no setting " + quoted(field) + "; its settings are secondsPerPoint and timeScaleFactor");
        // A bare k or levels after a dot that names no field: a label with a dot.
    }
    // A trailing dot is refused here, so "MEK." does not become a label; text is non-empty at this
    // point, so an npos dot never equals size - 1.
    if (dot == text.size() - 1) fail(quoted(text) + " names no field after its dot");
    return ValueName{std::string(text), ValueField::InitialLevel};
}

ValueChange parseValueChange(std::string_view text) {
    // The first '=' splits, so the value may itself hold '='; a '*' just before it marks a
    // relative change, as in "e14.k*=2".
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        fail("a change is NAME=VALUE or NAME*=FACTOR, and " + quoted(text) + " has no \"=\"");
    ValueChange change;
    std::string_view name = text.substr(0, equals);
    if (!name.empty() && name.back() == '*') {
        change.relative = true;
        name.remove_suffix(1);
    }
    change.name = parseValueName(name);
    change.value = std::string(trimmed(text.substr(equals + 1)));
    if (change.value.empty()) fail("the change of " + quoted(change.name.text()) + " has no value after \"=\"");
    ValueField field = change.name.field;
    const char* what = fieldName(field);
    // Only k and the graph settings can scale; the factor must read whole, be finite and above 0,
    // and goes into number while value keeps the factor's text.
    if (change.relative) {
        if (field != ValueField::RateConstant && holderOf(field) != Holder::Graph)
            fail(std::string(holderOf(field) == Holder::Node ? "a node's " : "an edge's ") + what +
                 " is a whole number: set it (NAME=VALUE), do not scale it");
        change.number = wholeNumber(change.value, "the factor");
        if (change.number <= 0) fail("the factor " + quoted(change.value) + " is not above 0");
        return change;
    }
    // Texts the converter reads as they stand, not as decimal numbers.
    if (field == ValueField::Scenario) {
        // The value is already trimmed, so "e14.scenario= 1 " passes as "1", while "01" is Unknown
        // and refused.
        if (scenarioOf(change.value.c_str()) == Scenario::Unknown)
            fail("the scenario " + quoted(change.value) +
                 " is none of 0, 1 and 2: the converter would give its reaction no template, which the model "
                 "checker rejects");
        // number holds readInteger's reading; the field itself gets the text.
        change.number = readInteger(change.value.c_str());
        return change;
    }
    if (field == ValueField::Increment) {
        // The message separates an integer beyond int range from text that is no integer, and
        // shows what readInteger makes of it.
        if (!isModelIncrement(change.value.c_str())) {
            ModelNumber number = readModelNumber(change.value);
            fail("the increment " + quoted(change.value) +
                 (number.kind == ModelNumber::Integer ? " is beyond the range of an int (-2147483648 to 2147483647)"
                                                      : " is not a whole number") +
                 ": the model gets it as written and cannot read it, while the converter reads it as " +
                 std::to_string(readInteger(change.value.c_str())));
        }
        change.number = readInteger(change.value.c_str());
        return change;
    }
    // Every remaining field must first read whole and finite; the switch below adds the model's
    // own rules.
    change.number = wholeNumber(change.value, std::string("the ") + what);
    switch (field) {
    case ValueField::InitialLevel: checkModelInteger(change.value, field, false); break;
    case ValueField::Levels: checkModelInteger(change.value, field, true); break;
    case ValueField::RateConstant: {
        ModelNumber number = readModelNumber(change.value);
        // Either reading can mark the value negative, and both are refused; 0 passes and takes the
        // reaction out.
        if (change.number < 0 || number.negative) fail("the k " + quoted(change.value) + " is below 0");
        if (number.kind == ModelNumber::NotANumber || number.beyondRange)
            fail("the k " + quoted(change.value) + " is not a number the model can hold; write it as 0.05 or 5e-2");
        break;
    }
    case ValueField::Scenario:
    case ValueField::Increment: break;  // read above
    case ValueField::SecondsPerPoint:
    case ValueField::TimeScaleFactor:
        // The test is made after narrowing to float: 1e-50 is above 0 as a double but becomes 0 as
        // a float and is refused, and 1e39 becomes infinite and is refused.
        if (!(static_cast<float>(change.number) > 0) || !std::isfinite(static_cast<float>(change.number)))
            fail(std::string("the setting ") + what + " " + quoted(change.value) +
                 " is not above 0 in single precision, as the converter keeps it");
        break;
    }
    return change;
}

// An absolute change returns its text unchanged; a relative one scales the current text, so "0.05"
// with "*=2" gives 0.1, written as "0.1".
std::string changedText(const ValueChange& change, const char* current) {
    if (!change.relative) return change.value;
    if (!current) fail("the network has no " + quoted(change.name.text()) + " to scale");
    double value = wholeNumber(current, "the network's value") * change.number;
    if (!std::isfinite(value)) fail("scaling " + quoted(change.name.text()) + " gives no finite number");
    return shortestText(value);
}

// Whole values below 1e15 print with "%.0f", so 20.0 gives "20"; larger whole values fall through
// to "%g" ("1e+20"). Other values try 1 to 17 significant digits and stop at the first that reads
// back equal, which is one digit for 0.1; 17 digits round-trip any finite double.
std::string shortestText(double value) {
    char buffer[40];
    // Whole values as integers: "10", never "1e+01", which a levels field refuses.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return buffer;
}

}  // namespace quorvel
