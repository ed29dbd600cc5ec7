#include "check/literals.h"

#include "base/bytes.h"

namespace quorvel::check {
namespace {

std::size_t digitsAt(std::string_view text, std::size_t at) {
    std::size_t from = at;
    while (at < text.size() && isAsciiDigit(static_cast<unsigned char>(text[at]))) ++at;
    return at - from;
}

}  // namespace

bool isNumberLiteral(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && text[at] == '-') ++at;
    std::size_t n = digitsAt(text, at);
    if (n == 0) return false;
    at += n;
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
    std::size_t at = minusAllowed && !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t n = digitsAt(text, at);
    return n > 0 && at + n == text.size();
}

bool aboveIntRange(std::string_view digits) {
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    return digits.size() > 10 || (digits.size() == 10 && digits > "2147483647");
}

}  // namespace quorvel::check
