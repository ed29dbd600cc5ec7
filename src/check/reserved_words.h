// Names the model checker will not take for a reactant variable.
#pragma once

#include <string_view>

namespace quorvel::check {

enum class Reserved {
    No,
    Declaration,  // a keyword or built-in function: the declaration is rejected
    Builtin,      // a built-in constant or type: defined twice
    Query,        // a query keyword: declared fine, but every query naming it breaks
};

Reserved reservedAs(std::string_view name);

}  // namespace quorvel::check
