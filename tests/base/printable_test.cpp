/*
 * Checks printable(), which keeps each well-formed multi-byte character whole and writes every
 * other byte as a backslash, 'x' and two lowercase hex digits. It stops at the first zero byte. It
 * also checks utf8Length(), which gives the byte length of the text's first character.
 */
#include "base/printable.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace quorvel::test {
namespace {

struct PrintableCase {
    const char* what;
    std::string text;
    std::string shown;
};

std::ostream& operator<<(std::ostream& os, const PrintableCase& c) { return os << c.what; }

class PrintableTest : public ::testing::TestWithParam<PrintableCase> {};

// A character is kept whole or escaped byte by byte, never cut in two.
TEST_P(PrintableTest, keepsCharactersWholeAndEscapesTheRest) {
    const PrintableCase& c = GetParam();
    EXPECT_EQ(printable(c.text), c.shown);
}

// An escape covers only the bad byte: in "\xc3x" the lead byte is escaped and the 'x' after it is
// kept. A sequence cut short is escaped byte by byte, never partly kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrintableTest,
    ::testing::Values(PrintableCase{"ascii", "ERK_1", "ERK_1"},
                      PrintableCase{"control bytes", "a\nb\tc\x7f", "a\\x0ab\\x09c\\x7f"},
                      PrintableCase{"two-byte character", "x\xc3\xa9", "x\xc3\xa9"},
                      PrintableCase{"three and four bytes", "\xe2\x86\x92\xf0\x9f\xa7\xaa", "\xe2\x86\x92\xf0\x9f\xa7\xaa"},
                      PrintableCase{"lead byte alone at the end", "x\xc3", "x\\xc3"},
                      PrintableCase{"lead byte before ascii", "\xc3x", "\\xc3x"},
                      PrintableCase{"continuation byte alone", "\xa9z", "\\xa9z"},
                      PrintableCase{"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
                      PrintableCase{"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                      PrintableCase{"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
                      PrintableCase{"three bytes cut after two", "\xe2\x86", "\\xe2\\x86"},
                      PrintableCase{"stops at a zero byte", std::string("a\0b", 3), "a"}),
    rowName<PrintableCase>);

// Only the first character counts, so "a" followed by more bytes gives 1. Both an empty text and a
// lead byte with nothing after it give 0.
TEST(Utf8Length, countsTheFirstCharacter) {
    EXPECT_EQ(utf8Length(""), 0u);
    EXPECT_EQ(utf8Length("a\xc3\xa9"), 1u);
    EXPECT_EQ(utf8Length("\xc3\xa9z"), 2u);
    EXPECT_EQ(utf8Length("\xf0\x9f\xa7\xaa"), 4u);
    EXPECT_EQ(utf8Length("\xc3"), 0u);
}

}  // namespace
}  // namespace quorvel::test
