/*
 * Builds FitParameter lists from a tab-separated parameters table or from a single --fit id, and
 * converts values to and from a parameter's scale. Each table row is resolved against the network
 * and then checked for a duplicate value, its scale, its numbers, the estimate flag, fittability
 * and bounds. Finally the nominal value is tried as a value change, so the first problem in a row
 * is the one reported. Table errors are thrown as Content failures placed at the offending cell.
 * The short --fit form throws Usage failures instead and takes its bounds from the network's own
 * value.
 */
#include "fit/parameter_table.h"

#include <cmath>
#include <string>

#include "base/failure.h"
#include "experiment/table_text.h"
#include "network/numbers.h"
#include "network/value_target.h"

namespace quorvel::fit {
namespace {

// The place is a pointer into the table text; callers pass the data pointer of the cell.
[[noreturn]] void at(const char* where, const std::string& message) {
    throw Failure(FailureCause::Content, message, where);
}

// Levels are whole numbers: a derivative-free search over them would see a
// staircase, so they may be fixed but not fitted.
bool fittable(ValueField field) { return field != ValueField::Levels && field != ValueField::InitialLevel; }

// The cell is trimmed before it is read. An empty cell, a reading that is not whole, or an
// infinite or NaN value is refused, and the message quotes the untrimmed cell.
double number(std::string_view cell, const char* what) {
    const std::string text(trimmed(cell));
    const Reading reading = readNumber(text.c_str());
    if (text.empty() || !reading.whole() || !std::isfinite(reading.value))
        at(cell.data(), std::string("the ") + what + " \"" + std::string(cell) + "\" is not a number; write it as 0.25");
    return reading.value;
}

// lower < upper is checked first, so log10 needs only lower above 0, since upper then exceeds it.
void checkBounds(const FitParameter& p, const char* lowerAt, const char* upperAt, const char* nominalAt) {
    if (!(p.lower < p.upper))
        at(lowerAt, "the lower bound of " + p.id + " (" + shortestText(p.lower) + ") is not below its upper bound (" +
                        shortestText(p.upper) + ")");
    if (p.scale == Scale::Log10 && p.lower <= 0)
        at(lowerAt, "a log10 scale needs bounds above 0; " + p.id + " has the lower bound " + shortestText(p.lower));
    if (p.nominal < p.lower || p.nominal > p.upper)
        at(nominalAt, "the nominal value of " + p.id + " (" + shortestText(p.nominal) + ") is outside its bounds [" +
                          shortestText(p.lower) + ", " + shortestText(p.upper) + "]");
    (void)upperAt;
}

}  // namespace

const char* scaleName(Scale scale) { return scale == Scale::Log10 ? "log10" : "lin"; }

// Log10 maps 100 to 2, and fromScale maps 2 back to 100. readParameterTable and fitOption keep
// Log10 bounds above 0.
double FitParameter::toScale(double value) const { return scale == Scale::Log10 ? std::log10(value) : value; }
double FitParameter::fromScale(double scaled) const { return scale == Scale::Log10 ? std::pow(10.0, scaled) : scaled; }

// Formats value with shortestText and parses "name=value" through the changes layer, so a value is
// refused exactly when that layer's parser refuses the text.
ValueChange valueChange(const ValueName& name, double value) {
    return parseValueChange(name.text() + "=" + shortestText(value));
}

std::vector<FitParameter> readParameterTable(const Source& table, const Node* network) {
    std::string_view text(table.data(), table.size());
    std::vector<TableRow> rows = splitTable(text, '\t');
    if (rows.empty()) at(text.data(), "the parameters table is empty");
    const TableRow& header = rows.front();
    static const char* const columns[] = {"parameterId", "parameterScale", "lowerBound",
                                          "upperBound",  "nominalValue",   "estimate"};
    // Each column is found by name, so columns may come in any order and extra ones are ignored;
    // if a name repeats, the last match wins. header.size() serves as the not-found marker.
    std::size_t column[6];
    for (std::size_t c = 0; c < 6; ++c) {
        column[c] = header.size();
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == columns[c]) column[c] = i;
        if (column[c] == header.size())
            at(header[0].data(), std::string("the parameters table has no column \"") + columns[c] +
                                     "\" (its columns: parameterId, parameterScale, lowerBound, upperBound, "
                                     "nominalValue, estimate)");
    }
    std::vector<FitParameter> parameters;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const TableRow& cells = rows[r];
        // Every row must have exactly as many cells as the header.
        if (cells.size() != header.size())
            at(cells[0].data(), "this row has " + std::to_string(cells.size()) + " cells and the header " +
                                    std::to_string(header.size()));
        FitParameter p;
        p.where = cells[0].data();
        const std::string_view id = trimmed(cells[column[0]]);
        p.id = std::string(id);
        try {
            p.name = parseValueName(id);
            // The resolved element, not the id text, identifies the value, so two ids for one
            // value are caught as duplicates below.
            p.element = findValue(p.name, network).element;
        } catch (const Failure& e) {
            // Lookup failures are rethrown at the id cell with their own message.
            at(cells[column[0]].data(), e.what());
        }
        for (const FitParameter& earlier : parameters)
            if (earlier.sameValue(p)) at(cells[column[0]].data(), p.id + " names the value of " + earlier.id + " again");
        const std::string_view scale = trimmed(cells[column[1]]);
        if (scale == "lin")
            p.scale = Scale::Lin;
        else if (scale == "log10")
            p.scale = Scale::Log10;
        else
            at(cells[column[1]].data(), "the scale \"" + std::string(scale) + "\" is neither lin nor log10");
        p.lower = number(cells[column[2]], "lower bound");
        p.upper = number(cells[column[3]], "upper bound");
        p.nominal = number(cells[column[4]], "nominal value");
        const std::string_view estimate = trimmed(cells[column[5]]);
        // Only the exact text 0 or 1 after trimming is accepted, so "1.0" or "yes" fails.
        if (estimate != "0" && estimate != "1")
            at(cells[column[5]].data(), "estimate is 1 (fitted) or 0 (fixed), not \"" + std::string(estimate) + "\"");
        p.estimate = estimate == "1";
        // Levels may be listed as fixed (estimate 0) but not as fitted.
        if (p.estimate && !fittable(p.name.field))
            at(cells[column[0]].data(), p.id + " is a whole number of levels and cannot be fitted; fix it (estimate 0)");
        checkBounds(p, cells[column[2]].data(), cells[column[3]].data(), cells[column[4]].data());
        try {
            // The change is built only to validate the nominal value and is then discarded; its
            // failure is placed at the nominal cell.
            valueChange(p.name, p.nominal);
        } catch (const Failure& e) {
            at(cells[column[4]].data(), e.what());
        }
        parameters.push_back(std::move(p));
    }
    return parameters;
}

// Example: a network value of 0.5 gives nominal 0.5, bounds [0.005, 50] and log10 scale; estimate
// keeps its default of true and where stays null.
FitParameter fitOption(std::string_view id, const Node* network) {
    auto usage = [&](const std::string& message) -> Failure {
        return Failure(FailureCause::Usage, "--fit \"" + std::string(id) + "\": " + message);
    };
    FitParameter p;
    p.id = std::string(id);
    ValueTarget target;
    try {
        p.name = parseValueName(id);
        target = findValue(p.name, network);
        p.element = target.element;
    } catch (const Failure& e) {
        throw usage(e.what());
    }
    if (!fittable(p.name.field)) throw usage("a whole number of levels cannot be fitted");
    // A value the network leaves unset gives no nominal to centre the bounds on.
    if (!target.value) throw usage("the network does not set it; give it with bounds in a parameters table");
    const Reading reading = readNumber(target.value->value());
    // The negated comparison also refuses NaN, and a value at or below 0 could not have log10
    // bounds.
    if (!reading.whole() || !(reading.value > 0))
        throw usage("its value in the network, \"" + std::string(target.value->value()) +
                    "\", is not a number above 0, which the short form's bounds need; use a parameters table");
    p.nominal = reading.value;
    p.lower = p.nominal / 100;
    p.upper = p.nominal * 100;
    p.scale = Scale::Log10;
    return p;
}

}  // namespace quorvel::fit
