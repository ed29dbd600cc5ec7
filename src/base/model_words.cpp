/*
 * Classifies a name by checking fixed word tables in turn (keywords, built-in functions, built-in
 * types and constants, query keywords) and returns the first class that matches, or None. The
 * built-in constants and types are function-local statics, built on the first call and shared by
 * every later one. opensQuery reads its own list: it shares most entries with queryKeywords, but
 * sup, inf and bounds appear only there, so modelWordOf leaves them None while opensQuery still
 * accepts them.
 */
#include "base/model_words.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

namespace quorvel {
namespace {

// Found by loading a model that declares each word as a global integer,
// and queries naming it.
constexpr std::string_view keywords[] = {
    "assert", "after_update", "and", "assign", "before_update", "bool", "branchpoint", "broadcast", "chan",
    "clock", "commit", "const", "default", "do", "double", "dynamic", "else", "exists", "exit", "false", "for",
    "forall", "gantt", "guard", "hybrid", "IO", "if", "import", "imply", "init", "int", "location", "meta",
    "not", "or", "priority", "probability", "process", "progress", "query", "return", "scalar", "select",
    "spawn", "state", "string", "struct", "sum", "sync", "system", "trans", "true", "typedef", "urgent", "void",
    "while", "xor",
};

// A name here is Function only if it is not also in keywords, which modelWordOf checks first.
constexpr std::string_view functions[] = {
    "abs", "fabs", "fmod", "fma", "fmax", "fmin", "fdim", "exp", "exp2", "expm1", "ln", "log", "log10", "log2",
    "log1p", "pow", "sqrt", "cbrt", "hypot", "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "sinh",
    "cosh", "tanh", "asinh", "acosh", "atanh", "erf", "erfc", "tgamma", "lgamma", "ceil", "floor", "trunc",
    "round", "fint", "ldexp", "ilogb", "logb", "nextafter", "copysign", "fpclassify", "isfinite", "isinf",
    "isnan", "isnormal", "signbit", "isunordered", "random", "random_arcsine", "random_beta", "random_gamma",
    "random_normal", "random_poisson", "random_tri", "random_weibull",
};

// Checked last in modelWordOf, so a word listed both here and in an earlier table takes the
// earlier table's class.
constexpr std::string_view queryKeywords[] = {
    "Pr", "X", "control", "control_t", "deadlock", "foreach", "imitate", "loadStrategy", "maxE", "maxPr",
    "minE", "minPr", "numOf", "sat", "saveStrategy", "simulate", "strategy", "under",
};

// sup, inf and bounds open a query but are free as names.
constexpr std::string_view queryOpeners[] = {
    "simulate", "Pr", "sup", "inf", "bounds", "control", "control_t", "strategy", "saveStrategy",
    "loadStrategy", "minE", "maxE", "minPr", "maxPr",
};

// Linear search; N comes from the array reference, so each table is passed whole and never decays
// to a pointer.
template <std::size_t N>
bool among(const std::string_view (&list)[N], std::string_view name) {
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

}  // namespace

// Each entry fills intValue when integer is true and realValue otherwise, leaving the other field
// zero. INT32_MIN is written with LL so that the literal fits.
const std::vector<BuiltinConstant>& builtinConstants() {
    static const std::vector<BuiltinConstant> constants = {
        {"INT8_MIN", true, -128, 0},
        {"INT8_MAX", true, 127, 0},
        {"UINT8_MAX", true, 255, 0},
        {"INT16_MIN", true, -32768, 0},
        {"INT16_MAX", true, 32767, 0},
        {"UINT16_MAX", true, 65535, 0},
        {"INT32_MIN", true, -2147483648LL, 0},
        {"INT32_MAX", true, 2147483647, 0},
        {"FLT_MIN", false, 0, FLT_MIN},
        {"FLT_MAX", false, 0, FLT_MAX},
        {"DBL_MIN", false, 0, DBL_MIN},
        {"DBL_MAX", false, 0, DBL_MAX},
        {"M_PI", false, 0, M_PI},
        {"M_PI_2", false, 0, M_PI_2},
        {"M_PI_4", false, 0, M_PI_4},
        {"M_E", false, 0, M_E},
        {"M_LOG2E", false, 0, M_LOG2E},
        {"M_LOG10E", false, 0, M_LOG10E},
        {"M_LN2", false, 0, M_LN2},
        {"M_LN10", false, 0, M_LN10},
        {"M_1_PI", false, 0, M_1_PI},
        {"M_2_PI", false, 0, M_2_PI},
        {"M_2_SQRTPI", false, 0, M_2_SQRTPI},
        {"M_SQRT2", false, 0, M_SQRT2},
        {"M_SQRT1_2", false, 0, M_SQRT1_2},
    };
    return constants;
}

const std::vector<std::string_view>& builtinTypes() {
    static const std::vector<std::string_view> types = {"int8_t", "uint8_t", "int16_t", "uint16_t", "int32_t"};
    return types;
}

// The order of checks decides the class when a name is in more than one table: the first match
// wins.
ModelWord modelWordOf(std::string_view name) {
    if (among(keywords, name)) return ModelWord::Keyword;
    if (among(functions, name)) return ModelWord::Function;
    const auto& types = builtinTypes();
    if (std::find(types.begin(), types.end(), name) != types.end()) return ModelWord::BuiltinName;
    // Compares by content: the const char* name is turned into a string_view for the comparison.
    for (const BuiltinConstant& c : builtinConstants())
        if (name == c.name) return ModelWord::BuiltinName;
    if (among(queryKeywords, name)) return ModelWord::QueryKeyword;
    return ModelWord::None;
}

// Separate from the QueryKeyword class: sup, inf and bounds return true here although modelWordOf
// gives them None.
bool opensQuery(std::string_view word) { return among(queryOpeners, word); }

}  // namespace quorvel
