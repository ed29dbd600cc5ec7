/*
 * Round-trips doubles and strings through appendJsonNumber, appendJsonString and JsonReader, and
 * checks that a malformed text throws a Failure whose where() points into the text at a known
 * offset. Each round trip writes into an empty string, builds a reader over exactly those bytes,
 * reads one value and then calls finish(), so leftover bytes would fail the test. Doubles are
 * compared by their bytes, and NaN, which is written as a quoted string, is checked apart from the
 * rest.
 */
#include "base/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "base/failure.h"

namespace quorvel::test {
namespace {

// Calling finish() after the number makes a written text with anything beyond the number fail here
// instead of passing.
double readBack(const std::string& text) {
    JsonReader r(text.data(), text.data() + text.size());
    const double x = r.number();
    r.finish();
    return x;
}

// A merged job is byte-identical only if every double comes back with all
// its bits: random bit patterns, the ends of the range, zeros, and the
// values JSON has no number for.
TEST(JsonText, numbersComeBackBitForBit) {
    // The fixed seed gives the same 20000 bit patterns on every run, so a failing value can be
    // reproduced.
    std::mt19937_64 random(5);
    std::vector<double> values = {0.0, -0.0, 1.0, 0.1, 1e-320, std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(), -std::numeric_limits<double>::denorm_min(),
                                  INFINITY, -INFINITY, 73.8996032222346};
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        // NaN patterns are skipped because they are not compared by their bits; NaN is checked
        // once below, by isnan only.
        if (!std::isnan(x)) values.push_back(x);
    }
    for (double x : values) {
        std::string text;
        appendJsonNumber(text, x);
        const double y = readBack(text);
        // memcmp, not ==, so that 0.0 read back as -0.0 counts as a failure.
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << text;
    }
    std::string nan;
    appendJsonNumber(nan, NAN);
    EXPECT_EQ(nan, "\"nan\"");
    EXPECT_TRUE(std::isnan(readBack(nan)));
}

TEST(JsonText, stringsComeBackWhole) {
    const std::string texts[] = {"", "plain", "quote \" and \\ backslash", "line\nbreak\ttab\x01\x1f",
                                 "caf\xc3\xa9 \xe2\x88\x9e", std::string("nul\0byte", 8)};
    for (const std::string& t : texts) {
        std::string json;
        appendJsonString(json, t);
        JsonReader r(json.data(), json.data() + json.size());
        EXPECT_EQ(r.string(), t) << json;
        r.finish();
    }
    const std::string escaped = R"("\u00e9\ud83d\ude00\/")";
    JsonReader r(escaped.data(), escaped.data() + escaped.size());
    EXPECT_EQ(r.string(), "\xc3\xa9\xf0\x9f\x98\x80/");
}

// A malformed text fails at the byte where it goes wrong.
TEST(JsonText, errorsArePlaced) {
    struct Case {
        const char* text;
        std::size_t at;
    };
    // Traced: "[1,2" fails at 4, the end of the text, with the array still open; "[1,]" fails at
    // 3, the ']' where a number must stand; "[1] 2" fails at 4 in finish(), at the stray 2.
    for (const Case& c : {Case{"{\"a\":1 \"b\":2}", 7}, Case{"[1,2", 4}, Case{"{\"a\":\"x}", 8}, Case{"[1,]", 3},
                          Case{"{\"a\":tru}", 5}, Case{"[1] 2", 4}, Case{"[\"inf2\"]", 1}}) {
        const std::string text = c.text;
        JsonReader r(text.data(), text.data() + text.size());
        try {
            // The first byte chooses whether the case is read as an object of any values or as an
            // array of numbers.
            if (text[0] == '{') {
                r.beginObject();
                std::string_view key;
                while (r.nextKey(key)) r.value();
            } else {
                r.beginArray();
                while (r.nextItem()) r.number();
            }
            r.finish();
            ADD_FAILURE() << c.text << " was read";
        } catch (const Failure& e) {
            EXPECT_EQ(static_cast<std::size_t>(e.where() - text.data()), c.at) << c.text << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace quorvel::test
