#include "base/model_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/bytes.h"

namespace quorvel {
namespace {

// Below 10^15 < 2^53 every integer is a double, and so is every power of
// ten up to 10^22.
constexpr std::size_t maxExactDigits = 15;
constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15};

bool digitAt(std::string_view text, std::size_t at) {
    return at < text.size() && isAsciiDigit(static_cast<unsigned char>(text[at]));
}

}  // namespace

NumberLiteral scanNumberLiteral(std::string_view text) {
    NumberLiteral n;
    std::size_t i = 0;
    while (digitAt(text, i)) ++i;
    if (i == 0) return n;
    const std::size_t digits = i;
    if (i < text.size() && text[i] == '.') {
        if (!digitAt(text, i + 1)) {
            n.pointWithoutDigit = true;
        } else {
            ++i;
            while (digitAt(text, i)) ++i;
            n.real = true;
        }
    }
    const std::size_t beforeExponent = i;
    if (!n.pointWithoutDigit && i < text.size() && (text[i] == 'e' || text[i] == 'E') &&
        (digitAt(text, i + 1) || (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-') && digitAt(text, i + 2)))) {
        i += 2;
        while (digitAt(text, i)) ++i;
        n.real = true;
    }
    n.length = i;
    if (n.real && beforeExponent == i && i - 1 <= maxExactDigits) {
        // Digits, a point, digits, at most 15 of them: the digits as an
        // integer and the power of ten are exact doubles, and one division
        // rounds once, as strtod does. Models are full of such numbers.
        std::int64_t mantissa = 0;
        for (std::size_t k = 0; k < i; ++k)
            if (k != digits) mantissa = mantissa * 10 + (text[k] - '0');
        n.value = static_cast<double>(mantissa) / powersOfTen[i - digits - 1];
    } else if (n.real) {
        const std::string spelled(text.substr(0, i));
        n.value = std::strtod(spelled.c_str(), nullptr);
        n.beyondRange = std::isinf(n.value);
    } else if (digits - std::min(digits, text.find_first_not_of('0')) > 10) {
        // Leading zeros aside, more than 10 digits is beyond any int; counted
        // before a value is formed, which could overflow.
        n.beyondRange = true;
    } else {
        // At most 10 significant digits: no overflow in 64 bits.
        std::int64_t value = 0;
        for (std::size_t k = 0; k < digits; ++k) value = value * 10 + (text[k] - '0');
        n.integer = value;
        n.beyondRange = n.integer > intLiteralLimit;
    }
    return n;
}

ModelNumber readModelNumber(std::string_view text) {
    ModelNumber m;
    const bool minus = !text.empty() && text[0] == '-';
    const std::string_view rest = text.substr(minus ? 1 : 0);
    const NumberLiteral n = scanNumberLiteral(rest);
    if (n.length == 0 || n.pointWithoutDigit || n.length != rest.size()) return m;
    m.negative = minus;
    if (n.real) {
        m.kind = ModelNumber::Double;
        m.beyondRange = n.beyondRange;
        m.value = minus ? -n.value : n.value;
    } else {
        m.kind = ModelNumber::Integer;
        m.beyondRange = n.beyondRange || !intLiteralFits(n.integer, minus);
        if (!m.beyondRange) m.integer = minus ? -n.integer : n.integer;
    }
    return m;
}

}  // namespace quorvel
