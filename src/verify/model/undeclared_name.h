// The message for a name that is not declared, with the likeliest name
// meant: one of the scope's values that differs only in case or by a
// small edit (Erk for ERK).
#pragma once

#include <string>

#include "verify/model/names.h"

namespace quorvel::verify {

std::string undeclaredMessage(const std::string& name, const Scope& scope);

// The value name of `scope` closest to `name`, or empty when none is close
// enough to be meant.
std::string nearestName(const std::string& name, const Scope& scope);

}  // namespace quorvel::verify
