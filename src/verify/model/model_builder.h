// The second half of reading a model: its texts parsed, names resolved,
// programs compiled.
#pragma once

#include "verify/model/model.h"
#include "verify/model/model_syntax.h"

namespace quorvel::verify {

// Throws Failure (Content) for a model outside the subset or ill-typed,
// at the place of the construct.
Model buildModel(const ModelSyntax& syntax);

// The same model with every label parsed and compiled on its own, none
// taking the program of an earlier label of its form (shared_programs.h):
// what the shared programs are held to.
Model buildModelUnshared(const ModelSyntax& syntax);

}  // namespace quorvel::verify
