// The second half of reading a model: its texts parsed, names resolved,
// programs compiled.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "verify/model/model.h"
#include "verify/model/model_syntax.h"

namespace quorvel::verify {

// Throws Failure (Content) for a model outside the subset or ill-typed,
// at the place of the construct.
Model buildModel(const ModelSyntax& syntax);

// The same, giving back as it goes what it no longer reads: once the last
// process of a template is compiled, the template's syntax is cleared and
// `releaseTexts` called with its index, so that its texts may be freed and
// the model's later programs take their room. With the syntax no longer
// whole, a model with a fault cannot be read again for the first fault's
// diagnostic: then this returns nothing, and the caller reads the file
// again with buildModel.
std::optional<Model> buildModelReleasing(ModelSyntax& syntax, const std::function<void(std::size_t)>& releaseTexts);

// The same model with every label parsed and compiled on its own, none
// taking the program of an earlier label of its form (shared_programs.h):
// what the shared programs are held to.
Model buildModelUnshared(const ModelSyntax& syntax);

}  // namespace quorvel::verify
