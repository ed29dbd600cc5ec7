// Reads a model file into the compiled Model: the XML structure, then the
// declarations, the system line and every label, type-checked and
// compiled. Only the subset the built-in engine runs is accepted; anything
// else is a Failure at its place naming the construct.
#pragma once

#include "base/source.h"
#include "verify/model/model.h"
#include "verify/model/model_syntax.h"
#include "xml/xml.h"

namespace quorvel::verify {

// Parses the loaded source (rewriting its bytes, as the XML parser does)
// and compiles the model. The Model's `where` pointers point into the
// source, which must outlive their use. Throws Failure: Syntax for XML
// errors, Content for a model outside the subset or ill-typed.
Model readModel(Source& source);

// The XML walk alone. `written` holds the source's bytes as they were
// before parsing, so that places inside decoded text can be found.
ModelSyntax readModelSyntax(const Document& document, const Source& source, const char* written);

}  // namespace quorvel::verify
