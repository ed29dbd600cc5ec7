#include "base/line_index.h"

#include <algorithm>
#include <cstring>

namespace quorvel {

LineIndex::LineIndex(const char* text, std::size_t size) { extend(text, size); }

void LineIndex::extend(const char* text, std::size_t size) {
    constexpr std::size_t blockMask = (std::size_t{1} << blockBits) - 1;
    while (indexed_ < size) {
        if ((indexed_ & blockMask) == 0) blockStarts_.push_back(lineFeedCount_);
        std::size_t blockStart = indexed_ & ~blockMask;
        const char* begin = text + blockStart;
        const char* end = text + std::min(size, blockStart + blockMask + 1);
        for (const char* p = text + indexed_; p < end;) {
            const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (!hit) break;
            const char* lf = static_cast<const char*>(hit);
            if ((lineFeedCount_ + 1) * sizeof(std::uint16_t) > lineFeeds_.capacity())
                lineFeeds_.grow(std::max<std::size_t>(4096, 2 * lineFeeds_.capacity()));
            feeds()[lineFeedCount_++] = static_cast<std::uint16_t>(lf - begin);
            p = lf + 1;
        }
        indexed_ = static_cast<std::size_t>(end - text);
    }
}

SourcePosition LineIndex::positionOf(std::size_t offset) const {
    // The blocks seen; the end of a block's entries is the next one's start,
    // or the end of all entries for the last.
    std::size_t blocks = blockStarts_.size();
    auto startOf = [&](std::size_t block) { return block < blocks ? blockStarts_[block] : lineFeedCount_; };
    const std::uint16_t* lineFeeds = feeds();
    std::size_t block = std::min(offset >> blockBits, blocks);
    // Line feeds before `offset`: those of the blocks before its own, then
    // those of its own block before it.
    std::size_t before = startOf(block);
    if (block < blocks) {
        const std::uint16_t* first = lineFeeds + before;
        const std::uint16_t* last = lineFeeds + startOf(block + 1);
        auto within = static_cast<std::uint16_t>(offset & ((std::size_t{1} << blockBits) - 1));
        before += static_cast<std::size_t>(std::lower_bound(first, last, within) - first);
    }
    std::size_t lineStart = 0;
    if (before > 0) {
        // The block that holds the last of those line feeds.
        std::size_t last = before - 1;
        auto holder = std::upper_bound(blockStarts_.begin(), blockStarts_.end(), last) - 1;
        std::size_t base = static_cast<std::size_t>(holder - blockStarts_.begin()) << blockBits;
        lineStart = base + lineFeeds[last] + 1;
    }
    return {before + 1, offset - lineStart + 1};
}

}  // namespace quorvel
