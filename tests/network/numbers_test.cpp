/*
 * Checks that readNumber reads a text's leading number the way strtod does, skipping leading
 * blanks, and reports whether no number was read and whether only blanks followed it.
 */
#include "network/numbers.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvel::test {
namespace {

// One row: value is what was read, nothing is true when no number begins the text, and whole is
// true when the entire text was the number.
struct ReadingCase {
    const char* what;
    const char* text;
    double value;
    bool nothing;
    bool whole;
};

std::ostream& operator<<(std::ostream& os, const ReadingCase& c) { return os << c.what; }

class ReadingTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadingTest, readsAsStrtodDoes) {
    const ReadingCase& c = GetParam();
    Reading r = readNumber(c.text);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.nothing(), c.nothing);
    EXPECT_EQ(r.whole(), c.whole);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ReadingTest,
    ::testing::Values(ReadingCase{"a plain number", "0.5", 0.5, false, true},
                      ReadingCase{"blanks around it", " 0.5 ", 0.5, false, true},
                      ReadingCase{"decimal comma", "1,5", 1.0, false, false},
                      ReadingCase{"a unit after it", "2 s", 2.0, false, false},
                      ReadingCase{"no number", "abc", 0.0, true, false},
                      ReadingCase{"empty", "", 0.0, true, false}),
    test::rowName<ReadingCase>);

}  // namespace
}  // namespace quorvel::test
