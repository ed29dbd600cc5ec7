// Whether the model checker can read a text that the converter copies
// into the model as written.
#pragma once

#include <string_view>

namespace quorvel::check {

// The model checker's literals: digits with an optional fraction and
// exponent (a leading minus allowed, as the text stands after a blank or
// an operator). No ".5", "5.", "inf" or "nan".
bool isNumberLiteral(std::string_view text);

// Digits only, optionally after a minus.
bool isIntegerLiteral(std::string_view text, bool minusAllowed);

// Whether a digits-only text is above 2147483647, the largest value the
// model's integers hold.
bool aboveIntRange(std::string_view digits);

}  // namespace quorvel::check
