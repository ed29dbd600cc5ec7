// Numbers as the results print them: the shortest text that reads back as
// the same double, and integers without a fraction, so that the same run
// always gives the same bytes.
#pragma once

#include <string>

namespace quorvel::stochastic {

// Appends `value` to `out`.
void appendNumber(std::string& out, double value);

std::string numberText(double value);

}  // namespace quorvel::stochastic
