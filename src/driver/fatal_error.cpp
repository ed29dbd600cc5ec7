/*
 * Formats input bytes for a one-line diagnostic and turns a failed check into a network error
 * carrying its place in the input.
 */
#include "driver/fatal_error.h"

namespace quorvel {

std::string printable(const char* text) {
    static const char hex[] = "0123456789abcdef";
    std::string result;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // A tab, 0x09, becomes \x09 from its two nibbles; bytes from 0x80 up pass through
        // unchanged.
        if (*p < 0x20 || *p == 0x7f) {
            result += "\\x";
            result += hex[*p >> 4];
            result += hex[*p & 0xf];
        } else {
            result += static_cast<char>(*p);
        }
    }
    return result;
}

void failCheck(const char* check, const char* function, const std::string& detail,
               const char* where) {
    throw FatalError(FailureKind::Network,
                     std::string(function) + ": check \"" + check + "\" failed: " + detail, where);
}

}  // namespace quorvel
