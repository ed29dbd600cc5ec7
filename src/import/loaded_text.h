// The input twice: the buffer the parser rewrote in place, whose pointers
// the document hands out, and a copy of the bytes as loaded, at the same
// offsets, which the output is made from.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel {

struct LoadedText {
    const char* parsed;         // the parser's buffer
    std::string_view original;  // the bytes as loaded

    std::size_t offsetOf(const char* inParsed) const { return static_cast<std::size_t>(inParsed - parsed); }
};

}  // namespace quorvel
