// The page reads what the studio writes as JSON: every text of a network,
// whatever bytes it holds, must come out as a valid JSON string.
#include "studio/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quorvel::studio {
namespace {

TEST(JsonText, Strings) {
    struct Case {
        std::string text;
        const char* json;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nnext\ttab", "\"line\\nnext\\ttab\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
        {"k\xc3\xa9", "\"k\xc3\xa9\""},                      // é kept
        {"\xe2\x80\x94\xf0\x9f\x99\x82", "\"\xe2\x80\x94\xf0\x9f\x99\x82\""},  // 3 and 4 bytes kept
        {"bad\xff", "\"bad\xef\xbf\xbd\""},                  // not UTF-8: U+FFFD
        {"cut\xe2\x80", "\"cut\xef\xbf\xbd\xef\xbf\xbd\""},   // a sequence cut short
        {"over\xc0\xaf", "\"over\xef\xbf\xbd\xef\xbf\xbd\""}, // an overlong form
        {"</script>", "\"</script>\""},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonString(c.text), c.json);
}

TEST(JsonText, Numbers) {
    struct Case {
        double value;
        const char* json;
    };
    const Case cases[] = {
        {0, "0"}, {200, "200"}, {0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"}, {-0.0, "0"}, {1e20, "1e+20"}, {-2.5e-7, "-2.5e-07"},
        {NAN, "null"}, {INFINITY, "null"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendJsonNumber(out, c.value);
        EXPECT_EQ(out, c.json) << c.value;
    }
}

}  // namespace
}  // namespace quorvel::studio
