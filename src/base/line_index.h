// Line and column of a byte of the input. Built from the bytes as loaded,
// before the parser rewrites them in place, so positions stay right: the
// loader feeds it each piece it reads while the piece is still in cache,
// which spares a pass of its own over the whole input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/page_region.h"

namespace quorvel {

struct SourcePosition {
    std::size_t line;    // from 1
    std::size_t column;  // from 1, counted in bytes
};

class LineIndex {
public:
    // An index of no text yet; extend() feeds it.
    LineIndex() = default;
    // The index of a whole text at once.
    LineIndex(const char* text, std::size_t size);

    // Indexes the bytes from the end of what it has seen up to `size`;
    // `text` is the whole text so far (its start never changes meaning,
    // though it may have moved). Pieces may end anywhere.
    void extend(const char* text, std::size_t size);

    // `offset` may equal the text's size (the end of the input).
    SourcePosition positionOf(std::size_t offset) const;

private:
    // The text is cut into blocks of 64 KiB, so that a line feed's offset
    // within its block fits in two bytes: the index stays a small fraction
    // of a large input, for diagnostics that most runs never print.
    static constexpr unsigned blockBits = 16;

    // Per block, ascending. Two bytes per line of the input, so on huge
    // pages too, and grown by moving pages rather than copying them.
    PageRegion lineFeeds_;
    std::uint16_t* feeds() const { return reinterpret_cast<std::uint16_t*>(lineFeeds_.data()); }
    std::size_t lineFeedCount_ = 0;
    std::vector<std::size_t> blockStarts_;  // each block's first entry in lineFeeds_
    std::size_t indexed_ = 0;               // bytes seen
};

}  // namespace quorvel
