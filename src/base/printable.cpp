#include "base/printable.h"

#include <cstring>

namespace quorvel {

std::string printable(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte == 0) break;
        if (byte < 0x20 || byte == 0x7f) {
            result += "\\x";
            result += hex[byte >> 4];
            result += hex[byte & 0xf];
        } else {
            result += c;
        }
    }
    return result;
}

std::string printable(const char* text) { return printable(std::string_view(text, std::strlen(text))); }

}  // namespace quorvel
