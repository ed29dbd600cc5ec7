/*
 * Checks isNumberLiteral and isIntegerLiteral against a table. Numbers need digits on both sides
 * of a point and digits after an exponent, with an optional minus in front. Plus signs, commas,
 * hexadecimal, inf and nan are refused. Integers are digits with an optional minus. beyondIntRange
 * tells whether an integer literal falls outside the int range.
 */
#include "check/literals.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvel::check {
namespace {

struct LiteralCase {
    const char* what;
    const char* text;
    bool number;   // the model checker reads it as a number
    bool integer;  // ... as a whole number, a minus allowed
};

std::ostream& operator<<(std::ostream& os, const LiteralCase& c) { return os << c.what; }

class LiteralTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralTest, acceptsWhatTheModelCheckerReads) {
    const LiteralCase& c = GetParam();
    EXPECT_EQ(isNumberLiteral(c.text), c.number) << c.text;
    // Every case passes true, so "-1" counts as an integer here.
    EXPECT_EQ(isIntegerLiteral(c.text, true), c.integer) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Literals, LiteralTest,
    ::testing::Values(LiteralCase{"digits", "15", true, true}, LiteralCase{"negative", "-1", true, true},
                      LiteralCase{"fraction", "0.02", true, false}, LiteralCase{"exponent", "2e-2", true, false},
                      LiteralCase{"signed exponent", "2.5E+06", true, false},
                      LiteralCase{"no digit before the point", ".5", false, false},
                      LiteralCase{"no digit after the point", "5.", false, false},
                      LiteralCase{"decimal comma", "0,02", false, false},
                      LiteralCase{"exponent without digits", "1e", false, false},
                      LiteralCase{"plus sign", "+3", false, false}, LiteralCase{"infinity", "inf", false, false},
                      LiteralCase{"not a number", "nan", false, false}, LiteralCase{"hexadecimal", "0x10", false, false},
                      LiteralCase{"empty", "", false, false}, LiteralCase{"lone minus", "-", false, false}),
    test::rowName<LiteralCase>);

// As the model's reader takes an int literal: 2147483648 only after a
// minus, leading zeros read past however many.
TEST(IntRange, endsAt2147483647) {
    EXPECT_FALSE(beyondIntRange("2147483647"));
    EXPECT_TRUE(beyondIntRange("2147483648"));
    // -2147483648 is the least int, so the same digits that overflow without a minus fit after
    // one.
    EXPECT_FALSE(beyondIntRange("-2147483648"));
    EXPECT_TRUE(beyondIntRange("-2147483649"));
    EXPECT_TRUE(beyondIntRange("-4294967296"));
    EXPECT_FALSE(beyondIntRange("0002147483647"));
    // Leading zeros are not counted as digits, so this is still 2147483648 and out of range.
    EXPECT_TRUE(beyondIntRange("0002147483648"));
    EXPECT_FALSE(beyondIntRange("000000000000000000005"));
    EXPECT_TRUE(beyondIntRange("10000000000"));
    EXPECT_FALSE(beyondIntRange("1e400"));  // a double, not an int
}

}  // namespace
}  // namespace quorvel::check
