/*
 * Runs the XML parser with a TagNesting observer and checks the end tags it records as not
 * matching their start tags, given as offsets into the text. It also checks the failure parse
 * throws, when there is one. Each TagCase carries its text, the expected pairs, and the expected
 * message and offset or null. The markup cases show that text inside attribute values, comments,
 * CDATA and processing instructions is not taken for tags. parseStrict turns the first mismatch
 * into a NotXml failure, even when a later error follows it.
 */
#include "xml/tag_nesting.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/source.h"
#include "test_support.h"
#include "xml/parse.h"

namespace quorvel::test {
namespace {

struct TagCase {
    const char* what;
    const char* text;
    // "<node></nod>" gives (6, 0): the end tag starts at offset 6 and the start tag at 0.
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> mismatches;  // end tag, start tag offsets
    const char* failure;  // the message parse throws, or null
    std::ptrdiff_t failureAt;
};

std::ostream& operator<<(std::ostream& os, const TagCase& c) { return os << c.what; }

class TagNestingTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagNestingTest, pairsEveryEndTagWithItsStartTag) {
    const TagCase& c = GetParam();
    Source source("t.xml");
    std::string text = c.text;
    source.assign(text.data(), text.size());
    const char* begin = source.data();
    TagNesting tags;
    try {
        parse(source, &tags);
        EXPECT_EQ(c.failure, nullptr) << "no failure";
    } catch (const Failure& e) {
        ASSERT_NE(c.failure, nullptr) << e.what();
        EXPECT_STREQ(e.what(), c.failure);
        EXPECT_EQ(e.where() - begin, c.failureAt);
    }
    // Mismatches are compared after the try, so those recorded before a failure are still checked.
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> found;
    for (const TagMismatch& m : tags.mismatches) found.emplace_back(m.endTag - begin, m.startTag - begin);
    EXPECT_EQ(found, c.mismatches);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TagNestingTest,
    ::testing::Values(
        TagCase{"end tags in markup that is not a tag",
                "<a x=\"</b>\"><!-- </c> --><![CDATA[</d>]]><?p </e>?><b/></a>", {}, nullptr, 0},
        TagCase{"blanks before the end tag's >", "<a><b></b ></a\n>", {}, nullptr, 0},
        TagCase{"misspelt", "<node></nod>", {{6, 0}}, nullptr, 0},
        TagCase{"other case", "<node></Node>", {{6, 0}}, nullptr, 0},
        TagCase{"other prefix", "<cy:a></xy:a>", {{6, 0}}, nullptr, 0},
        TagCase{"longer name", "<a></ab>", {{3, 0}}, nullptr, 0},
        TagCase{"each one", "<g><n></m><e></d></g>", {{6, 3}, {13, 10}}, nullptr, 0},
        // The parser closes <n> with </g>, so <g> is the element left open.
        TagCase{"an outer element's end tag", "<g><n></g>\n", {{6, 3}},
                "<g> is never closed: the file ends at 2:1 before its end tag", 0},
        TagCase{"left open inside", "<g><n>text", {}, "<n> is never closed: the file ends at 1:11 before its end tag",
                3},
        // A malformed end tag is the parser's to report.
        TagCase{"malformed end tag", "<g></h", {}, "expected >", 6}),
    rowName<TagCase>);

TEST(ParseStrict, refusesTheFirstMismatchBeforeALaterFailure) {
    Source source("t.xml");
    std::string text = "<g>\n  <n></nn>\n  <m></g>";
    source.assign(text.data(), text.size());
    try {
        parseStrict(source);
        FAIL() << "accepted";
    } catch (const Failure& e) {
        EXPECT_EQ(e.cause(), FailureCause::NotXml);
        EXPECT_STREQ(e.what(), "the end tag </nn> does not match the start tag <n> at 2:3");
        // "<g>\n" is 4 bytes and two blanks follow, so <n> is at 6 (2:3) and </nn> at 9, where the
        // failure points.
        EXPECT_EQ(e.where() - source.data(), 9);
    }
}

}  // namespace
}  // namespace quorvel::test
