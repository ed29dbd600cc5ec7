// What a failed conversion leaves behind. quorvel writes the model on
// standard output and its queries on standard error, where its
// diagnostics go too; so a conversion redirected into model.xml and
// model.q that fails leaves an empty model and a query file of
// diagnostics. Both are named as such, with what to do, rather than
// refused as XML without a model or as query syntax.
#pragma once

#include <string_view>

#include "base/source.h"

namespace quorvel::verify {

// Whether the line is a diagnostic of one of quorvel's programs
// ("quorvel: FILE:LINE:COLUMN: error: MESSAGE" and the like).
bool isDiagnosticLine(std::string_view line);

// Throws Failure (Content) at the model's start when it holds nothing but
// white space. `queriesPath` is the query file or null; it is read here
// only to tell whether it holds the conversion's diagnostics.
void refuseEmptyModel(const Source& model, const char* queriesPath);

// Throws Failure (Content) at `where` when the query line `line` is a
// diagnostic.
void refuseDiagnosticLine(std::string_view line, const char* where);

}  // namespace quorvel::verify
