// Byte classes, spelled out rather than taken from <cctype>, so that no
// locale can change them.
#pragma once

namespace quorvel {

// Bytes that may continue a model identifier.
inline bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

inline bool isAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace quorvel
