// Global and template-local declarations: int, int[lo,hi], bool and
// double variables and their const forms, with initialisers, in comma
// lists; everything else of the language is refused by name.
#pragma once

#include <string>

#include "verify/model/expression_parser.h"
#include "verify/model/model.h"
#include "verify/model/names.h"

namespace quorvel::verify {

struct DeclarationTarget {
    Model& model;
    Scope& scope;            // receives the names
    int process = -1;        // the process whose locals these are, or -1
    std::string prefix;      // "P." for locals, so they read "P.x" in traces
};

// Reads every declaration of the text. Variables join model.variables
// (with their slots), constants only the scope. Throws Failure (Content)
// at the first one that is not in the subset, ill-typed, a redeclaration,
// or a name that cannot be declared.
void readDeclarations(TokenStream& in, DeclarationTarget& target);

// Fails unless `name` may be declared in `scope`: not a keyword or
// built-in name, not yet declared there.
void checkDeclarable(TokenStream& in, const Token& name, const Scope& scope);

}  // namespace quorvel::verify
