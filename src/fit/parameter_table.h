// The parameters of a fit: which of a network's values are estimated,
// on which scale, within which bounds, and where the others stay. From a
// table (TSV: parameterId, parameterScale, lowerBound, upperBound,
// nominalValue, estimate) or from `--fit ID`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/source.h"
#include "network/value_change.h"
#include "xml/xml.h"

namespace quorvel::fit {

enum class Scale { Lin, Log10 };
const char* scaleName(Scale scale);

struct FitParameter {
    std::string id;          // as written: "e14.k"
    ValueName name;
    Scale scale = Scale::Lin;
    double lower = 0;        // linear scale, as every value here
    double upper = 0;
    double nominal = 0;
    bool estimate = true;
    const char* where = nullptr;  // its row in the table, null for --fit
    const Node* element = nullptr;  // what the name resolved to, so that two names of one value are told

    bool sameValue(const FitParameter& other) const { return element == other.element && name.field == other.name.field; }

    // The bounds and a value on the parameter scale (what the optimiser moves).
    double toScale(double value) const;
    double fromScale(double scaled) const;
};

// Throws Failure (Content) placed at the cell: a missing column, an id
// naming no value (did you mean), a value that cannot be fitted (a level:
// whole numbers only), an unknown scale, a bound that is not a number,
// lower not below upper, a nominal value outside the bounds, a log10
// scale with a bound at or below 0, an id given twice.
std::vector<FitParameter> readParameterTable(const Source& table, const Node* network);

// `--fit ID`: the network's own value as nominal, bounds a factor 100
// either side, log10 scale. Throws Failure (Usage) naming the option.
FitParameter fitOption(std::string_view id, const Node* network);

// The change that gives `name` the value `value` (linear scale), by the
// changes layer's own rules: Failure (Content) when the field refuses it.
ValueChange valueChange(const ValueName& name, double value);

}  // namespace quorvel::fit
