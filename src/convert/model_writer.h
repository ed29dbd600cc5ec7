// The model document: header template, reactant declaration, the body of
// instantiated reactions and the system line; then the queries.
#pragma once

#include <ostream>
#include <string>

#include "convert/model.h"

namespace quorvel {

// Writes the document to `out`, flushes it and checks that it arrived, then
// writes the queries to `queries` (the program passes standard error).
// Everything that can fail before the first byte is checked first, so a
// failed run writes nothing.
// The header template comes from `templates` (empty: templates/ of the
// working directory).
void writeModel(const Model& model, std::ostream& out, std::ostream& queries, const std::string& templates = {});

}  // namespace quorvel
