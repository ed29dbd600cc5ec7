// A reaction's rate as SBML math: the model's exponential rate over the
// same values, k * scale * factors, an inactive factor written levels - X.
#pragma once

#include <memory>

#include <sbml/math/ASTNode.h>

#include "sbml/sbml_network.h"

namespace quorvel::sbml {

// The unit ids the law's numbers carry (sbml_document.cpp defines them).
inline constexpr const char* itemUnit = "item";
inline constexpr const char* rateUnit = "item_per_model_time";

// With `bounds`, the law is 0 wherever the model's guard fails (a factor
// at 0, or the output leaving 0..levels), as its rate is: a piecewise on
// the guard's own conditions. Without, the plain mass-action term.
std::unique_ptr<ASTNode> kineticLaw(const SbmlNetwork& network, const SbmlReaction& reaction, bool bounds);

}  // namespace quorvel::sbml
