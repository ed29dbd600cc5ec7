#include "verify/model/names.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace quorvel::verify {
namespace {

const char* const keywords[] = {
    "assert", "after_update", "and", "assign", "before_update", "bool", "branchpoint", "broadcast", "chan",
    "clock", "commit", "const", "default", "do", "double", "dynamic", "else", "exists", "exit", "false", "for",
    "forall", "gantt", "guard", "hybrid", "IO", "if", "import", "imply", "init", "int", "location", "meta",
    "not", "or", "priority", "probability", "process", "progress", "query", "return", "scalar", "select",
    "spawn", "state", "string", "struct", "sum", "sync", "system", "trans", "true", "typedef", "urgent", "void",
    "while", "xor",
};

const char* const functions[] = {
    "abs", "fabs", "fmod", "fma", "fmax", "fmin", "fdim", "exp", "exp2", "expm1", "ln", "log", "log10", "log2",
    "log1p", "pow", "sqrt", "cbrt", "hypot", "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "sinh",
    "cosh", "tanh", "asinh", "acosh", "atanh", "erf", "erfc", "tgamma", "lgamma", "ceil", "floor", "trunc",
    "round", "fint", "ldexp", "ilogb", "logb", "nextafter", "copysign", "fpclassify", "isfinite", "isinf",
    "isnan", "isnormal", "signbit", "isunordered", "random", "random_arcsine", "random_beta", "random_gamma",
    "random_normal", "random_poisson", "random_tri", "random_weibull",
};

const char* const builtinTypes[] = {"int8_t", "uint8_t", "int16_t", "uint16_t", "int32_t"};

template <std::size_t N>
bool among(const char* const (&list)[N], std::string_view name) {
    for (const char* word : list)
        if (name == word) return true;
    return false;
}

}  // namespace

const Symbol* Scope::find(const std::string& name) const {
    for (const Scope* s = this; s; s = s->parent_)
        if (const Symbol* found = s->findHere(name)) return found;
    return nullptr;
}

const Symbol* Scope::findHere(const std::string& name) const {
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : &it->second;
}

Scope builtinScope() {
    Scope scope;
    auto constant = [&](const char* name, ValueType type, std::int64_t integer, double real) {
        Symbol s;
        s.kind = Symbol::Kind::Constant;
        s.type = type;
        s.integer = integer;
        s.real = real;
        s.builtin = true;
        scope.add(name, s);
    };
    auto integer = [&](const char* name, std::int64_t value) { constant(name, ValueType::Int, value, 0.0); };
    auto real = [&](const char* name, double value) { constant(name, ValueType::Double, 0, value); };
    integer("INT8_MIN", -128);
    integer("INT8_MAX", 127);
    integer("UINT8_MAX", 255);
    integer("INT16_MIN", -32768);
    integer("INT16_MAX", 32767);
    integer("UINT16_MAX", 65535);
    integer("INT32_MIN", -2147483648LL);
    integer("INT32_MAX", 2147483647);
    real("FLT_MIN", FLT_MIN);
    real("FLT_MAX", FLT_MAX);
    real("DBL_MIN", DBL_MIN);
    real("DBL_MAX", DBL_MAX);
    real("M_PI", M_PI);
    real("M_PI_2", M_PI_2);
    real("M_PI_4", M_PI_4);
    real("M_E", M_E);
    real("M_LOG2E", M_LOG2E);
    real("M_LOG10E", M_LOG10E);
    real("M_LN2", M_LN2);
    real("M_LN10", M_LN10);
    real("M_1_PI", M_1_PI);
    real("M_2_PI", M_2_PI);
    real("M_2_SQRTPI", M_2_SQRTPI);
    real("M_SQRT2", M_SQRT2);
    real("M_SQRT1_2", M_SQRT1_2);
    for (const char* type : builtinTypes) {
        Symbol s;
        s.kind = Symbol::Kind::Template;  // a type name: nothing to evaluate
        s.builtin = true;
        scope.add(type, s);
    }
    return scope;
}

const char* reservedBecause(std::string_view name) {
    if (among(keywords, name)) return "is a keyword of the model language";
    if (among(functions, name)) return "is the name of a built-in function";
    return nullptr;
}

const char* unsupportedKeyword(std::string_view word) {
    struct Entry {
        const char* word;
        const char* what;
    };
    static const Entry entries[] = {
        {"clock", "clocks"},
        {"chan", "channels"},
        {"broadcast", "channels"},
        {"urgent", "urgent channels"},
        {"typedef", "type definitions (typedef)"},
        {"struct", "structs"},
        {"scalar", "scalar types"},
        {"meta", "meta variables"},
        {"void", "functions"},
        {"hybrid", "hybrid clocks"},
        {"string", "strings"},
        {"priority", "priorities"},
        {"import", "imported functions"},
    };
    for (const Entry& e : entries)
        if (word == e.word) return e.what;
    return nullptr;
}

}  // namespace quorvel::verify
