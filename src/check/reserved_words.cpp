/*
 * Classifies a name by the first of three sorted word lists it appears in: declaration words
 * first, then built-in constants and types, then query keywords. A word that sits in more than one
 * list takes the earliest kind, and a name in none of them gives Reserved::No.
 */
#include "check/reserved_words.h"

#include <algorithm>
#include <iterator>

namespace quorvel::check {
namespace {

// Each list sorted, for a binary search. Found by loading a model that
// declares each word as a global integer, and queries naming it.
constexpr std::string_view declaration[] = {
    "IO", "abs", "acos", "acosh", "after_update", "and", "asin", "asinh", "assert", "assign", "atan",
    "atan2", "atanh", "before_update", "bool", "branchpoint", "broadcast", "cbrt", "ceil", "chan",
    "clock", "commit", "const", "copysign", "cos", "cosh", "default", "do", "double", "dynamic", "else",
    "erf", "erfc", "exists", "exit", "exp", "exp2", "expm1", "fabs", "false", "fdim", "fint", "floor",
    "fma", "fmax", "fmin", "fmod", "for", "forall", "fpclassify", "gantt", "guard", "hybrid", "hypot",
    "if", "ilogb", "import", "imply", "init", "int", "isfinite", "isinf", "isnan", "isnormal",
    "isunordered", "ldexp", "lgamma", "ln", "location", "log", "log10", "log1p", "log2", "logb", "meta",
    "nextafter", "not", "or", "pow", "priority", "probability", "process", "progress", "query",
    "random", "random_arcsine", "random_beta", "random_gamma", "random_normal", "random_poisson",
    "random_tri", "random_weibull", "return", "round", "scalar", "select", "signbit", "sin", "sinh",
    "spawn", "sqrt", "state", "string", "struct", "sum", "sync", "system", "tan", "tanh", "tgamma",
    "trans", "true", "trunc", "typedef", "urgent", "void", "while", "xor",
};
// Built-in constants and fixed-width types, sorted by byte value. Every upper-case name therefore
// precedes the lower-case ones, and "INT16_MAX" precedes "INT8_MAX" because '1' < '8'. This is the
// ordering that std::binary_search with string_view's operator< expects.
constexpr std::string_view builtin[] = {
    "DBL_MAX", "DBL_MIN", "FLT_MAX", "FLT_MIN", "INT16_MAX", "INT16_MIN", "INT32_MAX", "INT32_MIN",
    "INT8_MAX", "INT8_MIN", "M_1_PI", "M_2_PI", "M_2_SQRTPI", "M_E", "M_LN10", "M_LN2", "M_LOG10E",
    "M_LOG2E", "M_PI", "M_PI_2", "M_PI_4", "M_SQRT1_2", "M_SQRT2", "UINT16_MAX", "UINT8_MAX", "int16_t",
    "int32_t", "int8_t", "uint16_t", "uint8_t",
};
// Query keywords, in the same byte order. "Pr" and "X" lead because upper-case letters sort first,
// and "maxE" precedes "maxPr" because 'E' < 'P'.
constexpr std::string_view query[] = {
    "Pr", "X", "control", "control_t", "deadlock", "foreach", "imitate", "loadStrategy", "maxE", "maxPr",
    "minE", "minPr", "numOf", "sat", "saveStrategy", "simulate", "strategy", "under",
};

// N is deduced from the array, so each list's length comes from its initializer alone.
template <std::size_t N>
bool in(const std::string_view (&list)[N], std::string_view name) {
    // The search depends on each list staying sorted; a word placed out of order could be reported
    // as absent even though it is in the list.
    return std::binary_search(std::begin(list), std::end(list), name);
}

}  // namespace

Reserved reservedAs(std::string_view name) {
    if (in(declaration, name)) return Reserved::Declaration;
    if (in(builtin, name)) return Reserved::Builtin;
    if (in(query, name)) return Reserved::Query;
    return Reserved::No;
}

}  // namespace quorvel::check
