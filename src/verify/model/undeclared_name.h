// The message for a name that is not declared, with the likeliest name
// meant: the name the converter made of a node label that the text around
// it spells (c-Fos, read as c - Fos, is the variable c_Fos), or else one
// of the scope's values that differs only in case or by a small edit (Erk
// for ERK).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "verify/model/names.h"

namespace quorvel::verify {

// `name` stands at `offset` of `text`, the label or query it was read from.
std::string undeclaredMessage(const std::string& name, const Scope& scope, std::string_view text, std::size_t offset);

// The value name of `scope` closest to `name`, or empty when none is close
// enough to be meant.
std::string nearestName(const std::string& name, const Scope& scope);

}  // namespace quorvel::verify
