/*
 * Mirrors how the converter handles numbers: strtod and atoi readings, trimming, hand-written
 * scanners for the model checker's literal syntax, and the converter's float arithmetic for
 * reactant and rate scales.
 */
#include "check/numbers.h"

#include <cstdio>
#include <cstdlib>

#include "base/bytes.h"

namespace quorvel::check {
namespace {

// The six characters that isspace accepts in the "C" locale, tested without depending on the
// current locale.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::size_t digitsAt(std::string_view text, std::size_t at) {
    std::size_t from = at;
    while (at < text.size() && isAsciiDigit(static_cast<unsigned char>(text[at]))) ++at;
    return at - from;
}

}  // namespace

Reading readNumber(const char* text) {
    char* end = nullptr;
    // end is left at text when strtod reads nothing, which is how nothing is told apart from a
    // read of 0.
    double value = std::strtod(text, &end);
    std::string_view rest(end);
    bool nothing = end == text;
    // whole needs a number to have been read and only blanks after it; rest points into text, so
    // text must outlive the Reading.
    return Reading{value, nothing, !nothing && trimmed(rest).empty(), rest};
}

int readInteger(const char* text) { return std::atoi(text); }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool isNumberLiteral(std::string_view text) {
    std::size_t at = 0;
    // At most one leading minus; "--1" fails because the next scan finds no digit.
    if (at < text.size() && text[at] == '-') ++at;
    std::size_t n = digitsAt(text, at);
    if (n == 0) return false;
    at += n;
    // A point must be followed by a digit, so "5." fails while "5" passes; the exponent below
    // likewise needs a digit.
    if (at < text.size() && text[at] == '.') {
        n = digitsAt(text, at + 1);
        if (n == 0) return false;
        at += 1 + n;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        n = digitsAt(text, at);
        if (n == 0) return false;
        at += n;
    }
    return at == text.size();
}

bool isIntegerLiteral(std::string_view text, bool minusAllowed) {
    // The minus is skipped only when allowed; otherwise "-3" fails because no digit is found at
    // index 0.
    std::size_t at = minusAllowed && !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t n = digitsAt(text, at);
    return n > 0 && at + n == text.size();
}

bool aboveIntRange(std::string_view digits) {
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    // Leading zeros are stripped, keeping one digit, so "0000" stays "0". At ten digits a text
    // comparison gives numeric order: "2147483648" is above, "2147483647" is not.
    return digits.size() > 10 || (digits.size() == 10 && digits > "2147483647");
}

float reactantScale(const char* levelsScaleFactor) {
    // The product is taken in double and narrowed to float; a text strtod cannot read gives 0.
    return static_cast<float>(std::strtod(levelsScaleFactor, nullptr) * 15.0);
}

std::string rateScaleText(float x, float secondsPerPoint, float timeScaleFactor) {
    // The reciprocals are taken in float, then the product in double, in the same order the
    // converter uses; %g prints six significant digits.
    float r1 = 1.0f / secondsPerPoint;
    float r2 = 1.0f / timeScaleFactor;
    double scale = ((static_cast<double>(x) * r1) * 60.0) * r2;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", scale);
    return buffer;
}

}  // namespace quorvel::check
