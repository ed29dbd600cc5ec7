/*
 * Writes JSON strings and numbers by hand for the page. appendJsonString escapes quotes,
 * backslashes and control bytes, passes well-formed UTF-8 sequences through whole, and replaces
 * every other byte with U+FFFD. appendJsonNumber writes whole numbers plainly and other finite
 * values in their shortest round-trip form.
 */
#include "studio/json_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorvel::studio {
namespace {

// The length of the UTF-8 sequence starting at `s`, or 0 when it is not one.
std::size_t utf8Length(std::string_view s) {
    const auto c = static_cast<unsigned char>(s[0]);
    // The lead byte fixes the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is
    // 4, while a continuation byte or 0xf8 and above gives 0. Leads 0xc0 and 0xc1 are refused as
    // well, and each following byte must be 10xxxxxx.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || n > s.size() || (n == 2 && c < 0xc2)) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) >> 6) != 2) return 0;
    return n;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (c >= 0x80) {
            const std::size_t n = utf8Length(text.substr(i));
            if (n == 0) {
                // Only the one bad byte is replaced, so scanning resumes at the next byte, which
                // may begin a valid sequence.
                out += "\xef\xbf\xbd";
                ++i;
                continue;
            }
            out.append(text.substr(i, n));
            i += n;
            continue;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

std::string jsonString(std::string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[32];
    // Whole numbers as whole numbers: a position of 200 is "200", not "2e+02".
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
        // Negative zero passes the whole-number test and prints as "-0", so it is written as 0.
        out += std::strcmp(text, "-0") == 0 ? "0" : text;
        return;
    }
    std::snprintf(text, sizeof text, "%.17g", value);
    // The shortest form that reads back the same.
    for (int precision = 1; precision < 17; ++precision) {
        char shorter[32];
        std::snprintf(shorter, sizeof shorter, "%.*g", precision, value);
        if (std::strtod(shorter, nullptr) == value) {
            out += shorter;
            return;
        }
    }
    out += text;
}

}  // namespace quorvel::studio
