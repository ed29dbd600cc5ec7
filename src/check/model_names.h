// The model names of the reactants: whether the model checker takes them,
// and where different species end up sharing one.
#pragma once

#include <string>

#include "network/finding.h"
#include "check/reactions.h"

namespace quorvel::check {

void checkModelNames(const ReactionUse& use, Findings& findings);

}  // namespace quorvel::check
