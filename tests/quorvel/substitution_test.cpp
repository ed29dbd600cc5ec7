/*
 * Tests placeholder substitution in three forms. substitutePlaceholders scans a template and
 * replaces each placeholder from a SubstitutionList. CompiledTemplate cuts a template once and can
 * then be written with any list that fits it. ModelBody keeps compiled templates with pointers to
 * their texts and writes them in chunks among streamed text. Each scan case runs both through the
 * scan and through a compiled template, so the two must agree byte for byte.
 */
#include "convert/substitution.h"

#include "convert/model_body.h"

#include <deque>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvel::test {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Entries are appended in the given order, which matters: fits compares order, and the first
// passing entry wins.
SubstitutionList listOf(const Entries& entries) {
    SubstitutionList list;
    for (const auto& [placeholder, replacement] : entries) list.append(placeholder, replacement);
    return list;
}

// The template is handed over as the zero-terminated text the loader gives.
std::string substitute(const std::string& text, const SubstitutionList& list) {
    std::ostringstream out;
    // Only c_str is passed, so a string with an embedded zero byte is cut there, which the
    // zero-byte cases rely on.
    substitutePlaceholders(text.c_str(), out, list);
    return out.str();
}

// Default entries for most cases; the text need not use all of them.
const Entries abc = {{"_A", "x"}, {"_B", "y"}, {"_MAXA", "9"}};

struct ScanCase {
    const char* what;
    std::string text;
    Entries entries;
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const ScanCase& c) { return os << c.what; }

class SubstitutionScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SubstitutionScanTest, replacesPlaceholdersEndedByABoundaryByte) {
    const ScanCase& c = GetParam();
    // The template is shown in quotes on failure, so edge blanks are visible.
    EXPECT_EQ(substitute(c.text, listOf(c.entries)), c.expected) << '"' << c.text << '"';
}

// Cut once, written with the list it was cut for and with a list of other
// replacements for the same placeholders: the same bytes as a scan each
// time.
TEST_P(SubstitutionScanTest, compiledTemplateWritesWhatTheScanWrites) {
    const ScanCase& c = GetParam();
    // Built from c_str, so the view also stops at the first zero byte, as the scan does.
    std::string_view text(c.text.c_str());
    SubstitutionList list = listOf(c.entries);
    CompiledTemplate compiled(text, list);
    // A template must fit the very list it was compiled for.
    ASSERT_TRUE(compiled.fits(list));
    std::ostringstream first;
    compiled.write(first, list);
    EXPECT_EQ(first.str(), c.expected) << '"' << c.text << '"';

    Entries other = c.entries;
    // Each new replacement differs from the old one, e.g. "x" for _A becomes "<x_A>". Output that
    // still held cut-time bytes would therefore differ from the scan.
    for (auto& entry : other) entry.second = "<" + entry.second + entry.first + ">";
    SubstitutionList otherList = listOf(other);
    ASSERT_TRUE(compiled.fits(otherList));
    std::ostringstream second;
    compiled.write(second, otherList);
    EXPECT_EQ(second.str(), substitute(c.text, otherList)) << '"' << c.text << '"';
}

// The body keeps each reaction as a record of where its texts are and
// makes its text only when it is written: the template written with those
// texts, in its place among text streamed to the body, also when the
// records' storage has grown many times and the records fill many batches.
TEST(ModelBody, recordsGiveTheirTextInOrderWithStreamedText) {
    // Both placeholders end at a boundary byte ('/' and '>'), so both are replaced.
    const std::string text = "<t _A/_B>";
    SubstitutionList list = listOf({{"_A", "x"}, {"_B", ""}});
    CompiledTemplate compiled(text, list);
    ModelBody body;
    std::deque<std::string> texts;  // where the records point: it never moves them
    auto record = [&](const std::string& a, const std::string& b) {
        // The record gets only pointers to the two texts, in the list's placeholder order _A then
        // _B; the text is produced later, by forEachChunk.
        const char* pair[] = {texts.emplace_back(a).c_str(), texts.emplace_back(b).c_str()};
        body.record(compiled, pair);
        // The expected text comes from an independent scan with a fresh list.
        return substitute(text, listOf({{"_A", a}, {"_B", b}}));
    };
    std::string expected = "head|";
    body << "head|";
    expected += record("x", "");
    body << "mid|";
    expected += "mid|";
    // Texts of every length up to a few blocks of the copy.
    for (int i = 0; i < 30000; ++i)
        expected += record(std::string(static_cast<std::size_t>(i % 41), 'a') + "z", std::to_string(i));
    // A text longer than a batch gets a batch of its own.
    expected += record(std::string(300000, 'L'), "long");
    // An ordinary record after the long one shows that records are still written in order once a
    // batch of its own is used.
    expected += record("after", "long");
    body << "tail";
    expected += "tail";
    std::string written;
    std::size_t pieces = 0;
    // Each chunk is appended and counted, so both the bytes and the number of pieces can be
    // checked.
    body.forEachChunk([&](const char* data, std::size_t size) {
        written.append(data, size);
        ++pieces;
    });
    EXPECT_EQ(written, expected);
    // Written in batches, not a piece per record.
    EXPECT_LT(pieces, 100u);
}

TEST(CompiledTemplate, fitsOnlyTheSamePlaceholdersInTheSameOrder) {
    // Compiled for all three entries although the text uses only _A and _MAXA, so a fitting list
    // must still hold _B in its place.
    CompiledTemplate compiled("_A _MAXA", listOf(abc));
    // Replacements may differ freely; a swapped pair, a missing entry or an extra entry each fail.
    EXPECT_TRUE(compiled.fits(listOf({{"_A", ""}, {"_B", "1"}, {"_MAXA", "2"}})));
    EXPECT_FALSE(compiled.fits(listOf({{"_B", "y"}, {"_A", "x"}, {"_MAXA", "9"}})));
    EXPECT_FALSE(compiled.fits(listOf({{"_A", "x"}, {"_B", "y"}})));
    EXPECT_FALSE(compiled.fits(listOf({{"_A", "x"}, {"_B", "y"}, {"_MAXA", "9"}, {"_C", "z"}})));
}

using namespace std::string_literals;

// A placeholder is replaced only when the next byte is not an ASCII letter or digit, or the text
// ends; the byte before does not matter. Entries are tried in list order and the first that also
// passes the boundary test wins. Replacements are not rescanned, and the scan stops at the first
// zero byte. For example, in "_MAXA" with _MAX first, _MAX is followed by 'A' and fails, so _MAXA
// gives "9".
INSTANTIATE_TEST_SUITE_P(
    Boundaries, SubstitutionScanTest,
    ::testing::Values(
        ScanCase{"no placeholders", "<t a=\"1\">\r\n&amp; _ __ A</t>\n", abc, "<t a=\"1\">\r\n&amp; _ __ A</t>\n"},
        ScanCase{"at the end of the text", "a _A", abc, "a x"},
        ScanCase{"whole text", "_A", abc, "x"},
        ScanCase{"digit after", "_A1 _A0 _A9", abc, "_A1 _A0 _A9"},
        ScanCase{"letter after", "_AB _Ax _AZ _Aa _Az", abc, "_AB _Ax _AZ _Aa _Az"},
        ScanCase{"underscore after", "_A_", abc, "x_"},
        ScanCase{"period after", "_A.", abc, "x."},
        ScanCase{"less than after", "_A<", abc, "x<"},
        ScanCase{"blank after", "_A ", abc, "x "},
        ScanCase{"line feed after", "_A\n", abc, "x\n"},
        ScanCase{"bytes next to the letter and digit ranges", "_A/_A:_A@_A[_A`_A{", abc, "x/x:x@x[x`x{"},
        ScanCase{"bytes from 0x80 after", "_A\xC3\xA9 _A\x80 _A\xFF", abc, "x\xC3\xA9 x\x80 x\xFF"},
        ScanCase{"letter before", "b_A", abc, "bx"},
        ScanCase{"digit before", "1_A", abc, "1x"},
        ScanCase{"two underscores", "__A", abc, "_x"},
        ScanCase{"adjacent placeholders", "_A_B", abc, "xy"},
        ScanCase{"placeholder case", "_a _b _maxa", abc, "_a _b _maxa"},
        ScanCase{"MAXA without entry but with A", "_MAXA", {{"_A", "x"}}, "_MAXA"},
        ScanCase{"MAXA with entry", "_MAXA_A", abc, "9x"},
        ScanCase{"text ends inside a placeholder", "_MA", abc, "_MA"},
        ScanCase{"SCENARIO12 with only SCENARIO0", "_SCENARIO12 _SCENARIO0", {{"_SCENARIO0", "Reaction1"}},
                 "_SCENARIO12 Reaction1"},
        ScanCase{"SCENARIO0 with only SCENARIO12", "_SCENARIO0 _SCENARIO12", {{"_SCENARIO12", "Reaction2"}},
                 "_SCENARIO0 Reaction2"},
        ScanCase{"replacement holding a placeholder", "_A", {{"_A", "_B"}, {"_B", "y"}}, "_B"},
        ScanCase{"replacement is written as it is", "_A", {{"_A", "<&\n"}}, "<&\n"},
        ScanCase{"empty replacement", "a_A b", {{"_A", ""}}, "a b"},
        ScanCase{"zero byte ends the template", "x_A\0_A more"s, abc, "xx"},
        ScanCase{"zero first byte", "\0_A"s, abc, ""},
        ScanCase{"empty template", "", abc, ""},
        ScanCase{"empty placeholder never matches", "abc", {{"", "Z"}}, "abc"},
        ScanCase{"empty placeholder before a real one", "a_A", {{"", "Z"}, {"_A", "x"}}, "ax"},
        ScanCase{"first of two entries for one placeholder", "_A", {{"_A", "1"}, {"_A", "2"}}, "1"},
        ScanCase{"first matching entry in list order", "_MAXA", {{"_MAXA", "9"}, {"_MAX", "8"}}, "9"},
        ScanCase{"later entry when the first fails its boundary", "_MAXA",
                 {{"_MAX", "8"}, {"_MAXA", "9"}}, "9"},
        ScanCase{"empty list", "_A", {}, "_A"},
        ScanCase{"placeholders with different first bytes", "_A$B $B1 _A", {{"_A", "x"}, {"$B", "y"}},
                 "xy $B1 x"},
        ScanCase{"every placeholder of a reaction",
                 "<t n=\"_SCENARIO12\">_A+_B->_C [0,_MAXA][0,_MAXB][0,_MAXC] _K*_SCALE _INC</t>",
                 {{"_A", "R"}, {"_B", "S"}, {"_C", "T"}, {"_MAXA", "1"}, {"_MAXB", "2"}, {"_MAXC", "3"},
                  {"_SCALE", "0.5"}, {"_K", "5e-1"}, {"_INC", "-1"}, {"_SCENARIO12", "Reaction7"}},
                 "<t n=\"Reaction7\">R+S->T [0,1][0,2][0,3] 5e-1*0.5 -1</t>"}),
    rowName<ScanCase>);

// A list that is cleared and refilled must behave like a fresh one. The first pass stores a long
// replacement, so any left-over bytes would show.
TEST(SubstitutionList, refilledListWritesWhatAFreshOneWrites) {
    const std::string text = "_A _B _C _MAXA _SCALE";
    SubstitutionList reused = listOf({{"_A", "a long replacement text"},
                                      {"_B", "b"},
                                      {"_C", "c"},
                                      {"_MAXA", "10"},
                                      {"_SCALE", "0.25"}});
    substitute(text, reused);
    reused.clear();
    EXPECT_EQ(reused.size(), 0u);
    // An emptied list leaves every placeholder as it is.
    EXPECT_EQ(substitute(text, reused), text);

    const Entries second = {{"_B", "q"}, {"_A", ""}};
    for (const auto& [placeholder, replacement] : second) reused.append(placeholder, replacement);
    EXPECT_EQ(reused.size(), 2u);
    EXPECT_EQ(substitute(text, reused), substitute(text, listOf(second)));
    // _A is empty, so the output starts with a blank; _C, _MAXA and _SCALE have no entry and stay.
    EXPECT_EQ(substitute(text, reused), " q _C _MAXA _SCALE");
}

TEST(SubstitutionList, entriesOwnCopiesOfTheirTexts) {
    std::string placeholder = "_MAXA";
    std::string replacement = "7";
    SubstitutionList list;
    // The list stores its own copies, so changing the source strings afterwards has no effect.
    list.append(placeholder, replacement);
    placeholder = "_B";
    replacement = "changed";
    EXPECT_EQ(substitute("_MAXA _B", list), "7 _B");
    // The stored length is the placeholder's own: 5 for "_MAXA".
    EXPECT_EQ(list.begin()->placeholderLength, 5u);
}

TEST(SubstitutePlaceholders, textOfKnownLengthGivesTheSameOutput) {
    const SubstitutionList list = listOf(abc);
    const std::string text = "__A_B _MAXA1 _MAXA\n_A";
    std::ostringstream out;
    // The string_view overload takes the text's length instead of stopping at a zero byte.
    substitutePlaceholders(std::string_view(text), out, list);
    EXPECT_EQ(out.str(), substitute(text, list));
    // In "__A_B" the first '_' starts no placeholder and is copied, then _A and _B follow.
    // "_MAXA1" stays because a digit follows, while "_MAXA\n" gives "9\n".
    EXPECT_EQ(out.str(), "_xy _MAXA1 9\nx");
}

}  // namespace
}  // namespace quorvel::test
