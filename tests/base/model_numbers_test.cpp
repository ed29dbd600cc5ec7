#include "base/model_numbers.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvel::test {
namespace {

struct LiteralCase {
    const char* what;
    const char* text;
    bool number;   // the model's reader reads it as a number, in range or not
    bool integer;  // ... as a whole number, a minus allowed
};

std::ostream& operator<<(std::ostream& os, const LiteralCase& c) { return os << c.what; }

class LiteralTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralTest, acceptsWhatTheModelCheckerReads) {
    const LiteralCase& c = GetParam();
    const ModelNumber m = readModelNumber(c.text);
    EXPECT_EQ(m.kind != ModelNumber::NotANumber, c.number) << c.text;
    EXPECT_EQ(m.kind == ModelNumber::Integer, c.integer) << c.text;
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
                      LiteralCase{"empty", "", false, false}, LiteralCase{"lone minus", "-", false, false},
                      LiteralCase{"two minus signs", "--1", false, false}),
    rowName<LiteralCase>);

// As the reader takes an int literal: 2147483648 only after a minus,
// leading zeros read past however many.
TEST(IntRange, endsAt2147483647) {
    struct Case {
        const char* text;
        bool beyond;
    };
    const Case cases[] = {{"2147483647", false},    {"2147483648", true},
                          {"-2147483648", false},   {"-2147483649", true},
                          {"-4294967296", true},    {"0002147483647", false},
                          {"0002147483648", true},  {"000000000000000000005", false},
                          {"10000000000", true},    {"99999999999999999999999", true}};
    for (const Case& c : cases) {
        const ModelNumber m = readModelNumber(c.text);
        EXPECT_EQ(m.kind, ModelNumber::Integer) << c.text;
        EXPECT_EQ(m.beyondRange, c.beyond) << c.text;
    }
    EXPECT_EQ(readModelNumber("-2147483648").integer, -2147483648LL);
}

TEST(DoubleRange, endsAtTheLargestFiniteDouble) {
    EXPECT_FALSE(readModelNumber("1e308").beyondRange);
    EXPECT_TRUE(readModelNumber("1e400").beyondRange);
    EXPECT_TRUE(readModelNumber("-1e400").beyondRange);
    // Below the smallest double the value is 0, which the reader takes.
    const ModelNumber tiny = readModelNumber("1e-400");
    EXPECT_FALSE(tiny.beyondRange);
    EXPECT_EQ(tiny.value, 0.0);
}

// A fraction of few digits is read without strtod; it must be strtod's
// double to the bit, also where a product of tens would round differently.
TEST(ScanNumberLiteral, readsAFractionAsStrtodDoes) {
    const char* const texts[] = {"0.1",    "0.3",    "1.0",   "0.0166667", "0.004",   "2.675",   "1.005",
                                 "0.0",    "000.25", "9.999999999999", "123456789012.345", "0.000000000000001",
                                 "1234567890123.456", "9007199254740.993", "0.1e1", "5.5E-3"};
    for (const char* text : texts) {
        const NumberLiteral n = scanNumberLiteral(text);
        ASSERT_TRUE(n.real) << text;
        EXPECT_EQ(n.length, std::string_view(text).size()) << text;
        const double expected = std::strtod(text, nullptr);
        EXPECT_EQ(std::memcmp(&n.value, &expected, sizeof expected), 0) << text << ": " << n.value;
    }
}

// The literal's extent, where the lexer goes on from.
TEST(ScanNumberLiteral, endsWhereTheLiteralDoes) {
    EXPECT_EQ(scanNumberLiteral("12+x").length, 2u);
    EXPECT_EQ(scanNumberLiteral("1.5e3)").length, 5u);
    EXPECT_EQ(scanNumberLiteral("1e+").length, 1u);  // an exponent needs a digit
    EXPECT_TRUE(scanNumberLiteral("5.)").pointWithoutDigit);
    EXPECT_EQ(scanNumberLiteral("x1").length, 0u);
}

}  // namespace
}  // namespace quorvel::test
