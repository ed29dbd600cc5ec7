/*
 * Formats doubles so that equal values always give the same text.
 */
#include "verify/stochastic/number_text.h"

#include <charconv>
#include <cmath>

namespace quorvel::stochastic {

void appendNumber(std::string& out, double value) {
    char digits[32];
    std::to_chars_result result;
    // Whole values below 1e15 print as integers, so 3.0 gives "3" and -0.0 gives "0". NaN and
    // infinities fail the test and go to the shortest round-trip form.
    if (std::fabs(value) < 1e15 && value == std::floor(value)) {
        result = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
    } else {
        result = std::to_chars(digits, digits + sizeof digits, value);
    }
    out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

std::string numberText(double value) {
    std::string out;
    appendNumber(out, value);
    return out;
}

}  // namespace quorvel::stochastic
