/*
 * Maps byte offsets to line and column by recording each line feed's offset once, then
 * binary-searching those offsets for each query.
 */
#include "driver/line_index.h"

#include <algorithm>
#include <cstring>

namespace quorvel {

LineIndex::LineIndex(const char* text, std::size_t size) {
    const char* end = text + size;
    for (const char* p = text; p < end;) {
        const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (!hit) break;
        const char* lf = static_cast<const char*>(hit);
        lineFeeds_.push_back(static_cast<std::size_t>(lf - text));
        p = lf + 1;
    }
}

SourcePosition LineIndex::positionOf(std::size_t offset) const {
    auto before = std::lower_bound(lineFeeds_.begin(), lineFeeds_.end(), offset);
    std::size_t line = static_cast<std::size_t>(before - lineFeeds_.begin()) + 1;
    std::size_t lineStart = before == lineFeeds_.begin() ? 0 : *(before - 1) + 1;
    return {line, offset - lineStart + 1};
}

}  // namespace quorvel
