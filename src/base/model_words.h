// The words of the model checker's language that a model cannot take
// freely as names: its keywords, its built-in functions, constants and
// types, and the words of its query language. The checker warns about a
// reactant named like one, and quorvel-verify refuses or knows them; both
// read this one list, so the two never disagree about a word.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvel {

enum class ModelWord {
    None,          // free to use as a name
    Keyword,       // a keyword: a declaration of it is rejected
    Function,      // a built-in function: a declaration of it is rejected
    BuiltinName,   // a built-in constant or type: declaring it defines it twice
    QueryKeyword,  // declared fine, but every query naming it breaks
};

ModelWord modelWordOf(std::string_view name);

struct BuiltinConstant {
    const char* name;
    bool integer;          // an int constant (else a double)
    std::int64_t intValue;
    double realValue;
};

// Every built-in constant with its value; with builtinTypes, the names
// whose modelWordOf is BuiltinName.
const std::vector<BuiltinConstant>& builtinConstants();
const std::vector<std::string_view>& builtinTypes();

// Whether a query whose first word is `word` is a query form of its own
// (simulate, Pr, sup, strategy...) rather than a path formula (E<>, A[]).
bool opensQuery(std::string_view word);

}  // namespace quorvel
