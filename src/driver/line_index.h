// Line and column of a byte of the input. Built from the bytes as loaded,
// before the parser rewrites them in place, so positions stay right.
#pragma once

#include <cstddef>
#include <vector>

namespace quorvel {

struct SourcePosition {
    std::size_t line;    // from 1
    std::size_t column;  // from 1, counted in bytes
};

class LineIndex {
public:
    LineIndex(const char* text, std::size_t size);

    // `offset` may equal the text's size (the end of the input).
    SourcePosition positionOf(std::size_t offset) const;

private:
    std::vector<std::size_t> lineFeeds_;  // offsets of every line feed, ascending
};

}  // namespace quorvel
