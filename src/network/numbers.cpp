/*
 * Wraps strtod and atoi so that every reader parses numbers alike and can tell where parsing
 * stopped.
 */
#include "network/numbers.h"

#include <cstdlib>

namespace quorvel {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Text with no number is never whole, even when blank; "1.5 " is whole, "1.5x" is not.
bool Reading::whole() const { return !nothing() && trimmed(rest()).empty(); }

Reading readNumber(const char* text) {
    char* end = nullptr;
    double value = std::strtod(text, &end);
    return Reading{value, text, end};
}

int readInteger(const char* text) { return std::atoi(text); }

float readSetting(const char* text) { return static_cast<float>(readNumber(text).value); }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace quorvel
