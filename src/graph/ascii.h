// The one character class the converter tests: bytes that may continue a
// model identifier. Spelled out rather than isalnum, whatever the locale.
#pragma once

namespace quorvel {

inline bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace quorvel
