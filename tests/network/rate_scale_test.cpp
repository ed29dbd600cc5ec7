/*
 * Pins the arithmetic that turns reaction texts into rate scales. reactantScale makes fifteen
 * times a text's number, baseValue combines those scales per scenario in single precision,
 * rateScale folds in seconds per point and the time scale factor, and formatScale prints the
 * result as a default stream would. The expected values come from running the worked examples
 * through each step in turn, so each rate row's x is a base value checked earlier.
 */
#include "network/rate_scale.h"
#include "network/reaction_rules.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvel::test {
namespace {

const double inf = std::numeric_limits<double>::infinity();

struct ReactantScaleCase {
    const char* what;
    const char* text;
    float expected;
};

std::ostream& operator<<(std::ostream& os, const ReactantScaleCase& c) { return os << c.what; }

class ReactantScaleTest : public ::testing::TestWithParam<ReactantScaleCase> {};

// Reading stops at the first character that cannot continue the number, so "2 levels" scales like
// "2", and a text with no number gives 0.
TEST_P(ReactantScaleTest, isFifteenTimesTheTextRoundedOnce) {
    EXPECT_EQ(reactantScale(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// 1e-46 times 15 is about 1.5e-45, which rounds to the smallest subnormal float rather than to
// zero; 1e38 times 15 is past the float range and becomes infinity.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReactantScaleTest,
    ::testing::Values(
        ReactantScaleCase{"one", "1", 15.0f}, ReactantScaleCase{"two", "2", 30.0f},
        ReactantScaleCase{"half", "0.5", 7.5f}, ReactantScaleCase{"number then text", "2 levels", 30.0f},
        ReactantScaleCase{"no number", "abc", 0.0f}, ReactantScaleCase{"empty", "", 0.0f},
        // The product is formed in double precision and rounded once.
        ReactantScaleCase{"product rounded once", "13.4364244", 201.54637145996094f},
        ReactantScaleCase{"tiny product survives", "1e-46", 1.401298464324817e-45f},
        ReactantScaleCase{"product beyond float range", "1e38", std::numeric_limits<float>::infinity()}),
    rowName<ReactantScaleCase>);

// The base values of the worked examples, formed in single precision.
TEST(BaseValue, workedExamplesInSinglePrecision) {
    // Each scale is 15 times its text, so s1, s2 and s4 are 15, 30 and 60.
    const float s1 = reactantScale("1"), s2 = reactantScale("2"), s4 = reactantScale("4");
    const float source1[] = {s1}, source1Target2[] = {s1, s2}, source2Target1[] = {s2, s1},
                inputs12Output4[] = {s1, s2, s4};
    // Scenario one with a lone scale of 15 gives 1/15 rounded to float. Scenario zero gives 2 for
    // {15, 30} and 0.5 for {30, 15}, so the order of the scales matters. Scenario two's three
    // scales give 2/15 rounded to float.
    EXPECT_EQ(static_cast<double>(baseValue(Scenario::One, source1)), 0.06666667014360428);
    EXPECT_EQ(baseValue(Scenario::Zero, source1Target2), 2.0f);
    EXPECT_EQ(baseValue(Scenario::Zero, source2Target1), 0.5f);
    EXPECT_EQ(static_cast<double>(baseValue(Scenario::Two, inputs12Output4)), 0.13333334028720856);
}

struct RateCase {
    const char* what;
    float x;
    float secondsPerPoint;
    float timeScaleFactor;
    double scale;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const RateCase& c) { return os << c.what; }

class RateScaleTest : public ::testing::TestWithParam<RateCase> {};

// The expected scale is ((x * (1/secondsPerPoint)) * 60) * (1/timeScaleFactor). For scenario 1
// this is 0.0666667 * 1 * 60 / 120 = 0.0333333. With half-second points and a factor of 1 it is
// 0.0666667 * 2 * 60 = 8.
TEST_P(RateScaleTest, matchesTheWorkedExample) {
    const RateCase& c = GetParam();
    double scale = rateScale(c.x, c.secondsPerPoint, c.timeScaleFactor);
    EXPECT_EQ(scale, c.scale);
    EXPECT_EQ(formatScale(scale).text(), c.text);
}

// An infinite base value stays infinite through the scale and prints as "inf".
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, RateScaleTest,
    ::testing::Values(
        RateCase{"scenario 1", 0.06666667014360428f, 1.0f, 120.0f, 0.033333336810271036, "0.0333333"},
        RateCase{"scenario 0 source 1 target 2", 2.0f, 1.0f, 120.0f, 1.0000000521540642, "1"},
        RateCase{"scenario 0 source 2 target 1", 0.5f, 1.0f, 120.0f, 0.25000001303851604, "0.25"},
        RateCase{"scenario 2", 0.13333334028720856f, 1.0f, 120.0f, 0.06666667362054207, "0.0666667"},
        RateCase{"half second points", 0.06666667014360428f, 0.5f, 1.0f, 8.000000417232513, "8"},
        RateCase{"source factor 0", std::numeric_limits<float>::infinity(), 1.0f, 120.0f, inf, "inf"},
        RateCase{"same source and target", 1.0f, 1.0f, 120.0f, 0.5000000260770321, "0.5"}),
    rowName<RateCase>);

// Both reciprocals are taken in float and widened before the double multiplications, which the
// EXPECT_NE shows differs from dividing in double.
TEST(RateScale, takesBothReciprocalsInSinglePrecision) {
    const double r1 = static_cast<double>(1.0f / 3.0f), r2 = static_cast<double>(1.0f / 7.0f);
    EXPECT_EQ(rateScale(0.3f, 3.0f, 7.0f), ((static_cast<double>(0.3f) * r1) * 60.0) * r2);
    EXPECT_NE(rateScale(0.3f, 3.0f, 7.0f), static_cast<double>(0.3f) / 3.0 * 60.0 / 7.0);
}

std::string streamed(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

class FormatScaleTest : public ::testing::TestWithParam<double> {};

// formatScale must match operator<< on a default std::ostringstream across zeros, subnormals,
// range limits, the switches to exponent form, infinities and NaNs.
TEST_P(FormatScaleTest, printsWhatADefaultStreamPrints) {
    EXPECT_EQ(std::string(formatScale(GetParam()).text()), streamed(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Spread, FormatScaleTest,
    ::testing::Values(0.0, -0.0, 1.0, 0.5, 0.033333336810271036, 0.06666667362054207, 8.000000417232513,
                      1e-5, 0.0001, 0.00012345678, 2.5e6, 999999.4, 999999.5, 123456.0, 1234567.0, 1e15,
                      1e100, 1e-100, std::numeric_limits<double>::denorm_min(),
                      std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::lowest(), -1.5, -1e-7, -2.5e6, 0.1 + 0.2, 1.0 / 3.0,
                      100000.0, 9.999995e-5, inf, -inf, std::numeric_limits<double>::quiet_NaN(),
                      -std::numeric_limits<double>::quiet_NaN()));

TEST(FormatScale, generalNotationWithSixSignificantDigits) {
    EXPECT_EQ(formatScale(1e-5).text(), "1e-05");
    EXPECT_EQ(formatScale(2.5e6).text(), "2.5e+06");
    EXPECT_EQ(formatScale(123456.7).text(), "123457");
    EXPECT_EQ(formatScale(0.0001).text(), "0.0001");
    EXPECT_EQ(formatScale(1e100).text(), "1e+100");
}

}  // namespace
}  // namespace quorvel::test
