// Whether the model's reader reads a text that the converter copies into
// the model as written. The rule itself is the reader's own
// (base/model_numbers.h); these say what it means for a network's value.
#pragma once

#include <string_view>

#include "base/model_numbers.h"

namespace quorvel::check {

// A number the reader reads, in or beyond its range: digits with an
// optional fraction and exponent (a leading minus allowed, as the text
// stands after a blank or an operator). No ".5", "5.", "inf" or "nan".
bool isNumberLiteral(std::string_view text);

// Digits only, optionally after a minus.
bool isIntegerLiteral(std::string_view text, bool minusAllowed);

// Whether the reader refuses a whole number as beyond the range of its
// ints: above 2147483647, below -2147483648, or more than 10 digits.
bool beyondIntRange(std::string_view text);

}  // namespace quorvel::check
