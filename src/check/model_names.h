// The model names of the reactants: whether the model checker takes them,
// and where different species end up sharing one.
#pragma once

#include <string>

#include "network/finding.h"
#include "check/reactions.h"

namespace quorvel::check {

// The converter's naming rule: ASCII letters and digits kept, every other
// byte turned into '_'.
std::string modelNameOf(const char* source);

void checkModelNames(const ReactionUse& use, Findings& findings);

}  // namespace quorvel::check
