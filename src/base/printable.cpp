/*
 * Renders input bytes for one-line diagnostics: printable copies printable ASCII and whole
 * well-formed UTF-8 sequences, turns every other byte into \xHH through appendEscaped, and uses
 * utf8Length to judge which sequences are well-formed.
 */
#include "base/printable.h"

#include <cstring>

namespace quorvel {
namespace {

void appendEscaped(std::string& result, unsigned char byte) {
    static const char hex[] = "0123456789abcdef";
    result += "\\x";
    result += hex[byte >> 4];
    result += hex[byte & 0xf];
}

}  // namespace

std::size_t utf8Length(std::string_view text) {
    if (text.empty()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    unsigned char c = p[0];
    std::size_t n;
    unsigned min;
    unsigned code;
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they can only start overlong two-byte forms, and F5 and above
    // because they would start codes beyond U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800, code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000, code = c & 0x07;
    else return 0;
    // A sequence cut short by the end of the text is not well-formed, so its lead byte gets
    // escaped.
    if (text.size() < n) return 0;
    // Each continuation byte must be 10xxxxxx and adds six bits: E2 82 AC gives (2 << 12) | (2 <<
    // 6) | 0x2C = 0x20AC, length 3.
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and codes beyond Unicode are not UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

std::string printable(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // Output ends at a zero byte, the same place where strlen ends the const char* overload's
        // text.
        if (byte == 0) break;
        if (byte < 0x20 || byte == 0x7f) {
            appendEscaped(result, byte);
            ++i;
        } else if (byte < 0x80) {
            result += text[i++];
        } else if (std::size_t n = utf8Length(text.substr(i))) {
            result.append(text, i, n);
            i += n;
        } else {
            // Only the bad byte is escaped, and scanning resumes at the next byte, so a
            // well-formed sequence right after it is still kept whole.
            appendEscaped(result, byte);
            ++i;
        }
    }
    return result;
}

std::string printable(const char* text) { return printable(std::string_view(text, std::strlen(text))); }

}  // namespace quorvel
