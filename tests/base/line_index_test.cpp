/*
 * Checks that LineIndex maps a byte offset to a line and a byte column, both counted from 1,
 * whether it is built over the whole text at once or grown through extend(). Every row of the
 * parameter table is tried both ways. When fed in pieces, every piece size from 1 up to the text's
 * length is used. Two larger tests cover thousands of short lines and texts long enough to cross
 * the index's internal blocks. Their expected positions come from walking the text byte by byte.
 */
#include "base/line_index.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvel::test {
namespace {

// One row of the table: a label for the test name, the text, an offset into it (up to and
// including its size), and the expected line and column.
struct PositionCase {
    const char* what;
    std::string text;
    std::size_t offset;
    std::size_t line;
    std::size_t column;
};

std::ostream& operator<<(std::ostream& os, const PositionCase& c) { return os << c.what; }

class LineIndexTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(LineIndexTest, givesLineAndByteColumnFromOne) {
    const PositionCase& c = GetParam();
    LineIndex index(c.text.data(), c.text.size());
    SourcePosition at = index.positionOf(c.offset);
    EXPECT_EQ(at.line, c.line);
    EXPECT_EQ(at.column, c.column);
}

// The loader feeds the index piece by piece; every way of cutting the text
// must give the same positions.
TEST_P(LineIndexTest, sameWhenFedInPieces) {
    const PositionCase& c = GetParam();
    for (std::size_t piece = 1; piece <= c.text.size(); ++piece) {
        LineIndex index;
        // extend() always gets the text's start and a growing end, so the index sees a longer
        // prefix each time; with a text of 5 bytes and pieces of 2, the ends are 2, 4 and 5.
        for (std::size_t end = 0; end < c.text.size();) {
            end = std::min(c.text.size(), end + piece);
            index.extend(c.text.data(), end);
        }
        SourcePosition at = index.positionOf(c.offset);
        EXPECT_EQ(at.line, c.line) << "pieces of " << piece;
        EXPECT_EQ(at.column, c.column) << "pieces of " << piece;
    }
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Positions, LineIndexTest,
    ::testing::Values(
        PositionCase{"start", "ab\ncd", 0, 1, 1},
        PositionCase{"inside the first line", "ab\ncd", 1, 1, 2},
        PositionCase{"a line feed ends its own line", "ab\ncd", 2, 1, 3},
        PositionCase{"right after a line feed", "ab\ncd", 3, 2, 1},
        PositionCase{"end of a text without a final line feed", "ab\ncd", 5, 2, 3},
        PositionCase{"empty line", "ab\n\n\ncd", 4, 3, 1},
        PositionCase{"after several empty lines", "ab\n\n\ncd", 6, 4, 2},
        PositionCase{"end after a final line feed", "ab\n", 3, 2, 1},
        PositionCase{"empty text", "", 0, 1, 1},
        PositionCase{"text of one line feed", "\n", 1, 2, 1},
        PositionCase{"carriage return is a byte of the line", "a\r\nb", 1, 1, 2},
        PositionCase{"after a carriage return and line feed", "a\r\nb", 3, 2, 1},
        PositionCase{"columns count bytes", "\xC3\xA9\xC3\xA9x", 4, 1, 5},
        PositionCase{"zero bytes do not end the text", "a\0\nb\0c"s, 5, 2, 3}),
    rowName<PositionCase>);

TEST(LineIndex, manyLines) {
    std::string text;
    // Line n holds (n - 1) % 7 'x' bytes and a line feed, the rule the loop below uses to step
    // through the offsets.
    for (int i = 0; i < 5000; ++i) text += std::string(static_cast<std::size_t>(i % 7), 'x') + "\n";
    LineIndex index(text.data(), text.size());
    std::size_t offset = 0;
    for (std::size_t line = 1; line <= 5000; ++line) {
        std::size_t length = (line - 1) % 7;
        SourcePosition at = index.positionOf(offset + length);
        ASSERT_EQ(at.line, line);
        ASSERT_EQ(at.column, length + 1);
        offset += length + 1;
    }
    EXPECT_EQ(index.positionOf(text.size()).line, 5001u);
}

// Pieces that straddle the index's 64 KiB blocks, and blocks without a
// line feed.
TEST(LineIndex, piecesAcrossBlocks) {
    std::string text;
    for (int i = 0; text.size() < 300000; ++i) text += std::string(static_cast<std::size_t>(i % 97), 'x') + "\n";
    // The 140000 'y' bytes form a stretch with no line feed longer than a 64 KiB block, and the
    // final "z" leaves the text without a closing line feed.
    text += std::string(140000, 'y') + "\nz";
    LineIndex fed;
    for (std::size_t end = 0; end < text.size();) {
        // A piece size of 7777 makes piece ends fall at many places inside the blocks.
        end = std::min(text.size(), end + 7777);
        fed.extend(text.data(), end);
    }
    std::size_t line = 1, lineStart = 0;
    // The expected line and the start of that line are updated after the check at each offset, so
    // an offset on a line feed is still counted in the line it ends.
    for (std::size_t offset = 0; offset <= text.size(); ++offset) {
        if (offset % 101 == 0) {
            SourcePosition at = fed.positionOf(offset);
            ASSERT_EQ(at.line, line) << offset;
            ASSERT_EQ(at.column, offset - lineStart + 1) << offset;
        }
        if (offset < text.size() && text[offset] == '\n') {
            ++line;
            lineStart = offset + 1;
        }
    }
    // The end comes right after the closing "z", so its column is 2.
    EXPECT_EQ(fed.positionOf(text.size()).column, 2u);
}

}  // namespace
}  // namespace quorvel::test
