// How the model language reads a number: the literal's form and the
// values it may stand for. quorvel-verify's reader lexes models by it, and
// quorvel-check asks it whether a value the converter copies into a model
// will be read there, so that the two cannot disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel {

// The largest int literal, which may stand only after a minus sign
// (-2147483648); every other int literal is at most 2147483647.
constexpr std::int64_t intLiteralLimit = 2147483648LL;

struct NumberLiteral {
    std::size_t length = 0;  // its bytes: digits, then maybe a fraction and an exponent; 0 when no digit starts it
    bool real = false;       // a fraction or an exponent: a double
    // Digits then a point with no digit after it ("5."): `length` ends
    // before the point.
    bool pointWithoutDigit = false;
    std::int64_t integer = 0;  // the int's value when !real and !beyondRange
    double value = 0;          // the double's value when real
    // An int above intLiteralLimit (leading zeros are read past), or a
    // double beyond the largest finite one.
    bool beyondRange = false;
};

// The literal `text` starts with (`length` 0 when it starts with no digit).
NumberLiteral scanNumberLiteral(std::string_view text);

// Whether an int literal's value may stand where it is.
inline bool intLiteralFits(std::int64_t value, bool afterMinus) {
    return value < intLiteralLimit || (afterMinus && value == intLiteralLimit);
}

// A value copied into a model as an operand, such as "(-5)" or "1.0 * 2e-3":
// an optional minus sign, then one literal, with nothing else (blanks the
// caller has trimmed).
struct ModelNumber {
    enum Kind { NotANumber, Integer, Double } kind = NotANumber;
    bool beyondRange = false;  // a number the reader refuses as too large
    bool negative = false;
    std::int64_t integer = 0;  // with its sign, for an Integer in range
    double value = 0;          // with its sign, for a Double
};
ModelNumber readModelNumber(std::string_view text);

}  // namespace quorvel
