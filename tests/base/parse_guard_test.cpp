#include "xml/nesting_guard.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <rapidxml/rapidxml.hpp>

#include "base/failure.h"
#include "xml/xml.h"
#include "test_support.h"

namespace quorvel::test {
namespace {

// How a text fares: the first error's message and its offset in the text,
// or "ok" when the text gets through.
struct Outcome {
    std::string message;
    std::ptrdiff_t offset;
    bool operator==(const Outcome& other) const { return message == other.message && offset == other.offset; }
    bool operator!=(const Outcome& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << '"' << o.message << "\" at " << o.offset;
}

const Outcome ok{"ok", -1};

// Bytes after the terminator: a reader that runs past the end of the text
// meets deep nesting there and reports something else.
const std::string pastTheEnd = "]]]>\"'><a><a><a><a><a><a>";

// Runs the guard (unless `guard` is false) and then the parser, as a run
// does, over a copy of `text`.
Outcome outcome(const std::string& text, std::size_t limit = maxNestingDepth, bool guard = true) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    buffer.insert(buffer.end(), pastTheEnd.begin(), pastTheEnd.end());
    buffer.push_back('\0');
    char* begin = buffer.data();
    try {
        if (guard) guardParse(begin, limit);
        Document document;
        document.parse<0>(begin);
    } catch (const Failure& e) {
        EXPECT_EQ(e.cause(), FailureCause::NotXml);
        return {e.what(), e.where() ? e.where() - begin : -1};
    } catch (const rapidxml::parse_error& e) {
        return {e.what(), e.where<char>() - begin};
    }
    return ok;
}

std::string nest(std::size_t depth, const std::string& inner = "") {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "<a>";
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) text += "</a>";
    return text;
}

TEST(ParseGuard, acceptsNestingExactlyAtTheLimit) {
    EXPECT_EQ(maxNestingDepth, 1000u);
    EXPECT_EQ(outcome(nest(1000)), ok);
}

TEST(ParseGuard, rejectsTheFirstElementAboveTheLimit) {
    EXPECT_EQ(outcome(nest(1001)), (Outcome{"elements nested deeper than 1000 levels", 3000}));
    EXPECT_EQ(outcome(nest(100000)), (Outcome{"elements nested deeper than 1000 levels", 3000}));
}

struct DepthCase {
    const char* what;
    std::string text;
    std::ptrdiff_t offset;  // of the element found too deep, or -1
};

std::ostream& operator<<(std::ostream& os, const DepthCase& c) { return os << c.what; }

class DepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DepthTest, countsElementLevels) {
    const DepthCase& c = GetParam();
    Outcome expected = c.offset < 0 ? ok : Outcome{"elements nested deeper than 2 levels", c.offset};
    EXPECT_EQ(outcome(c.text, 2), expected) << c.text;
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    LimitTwo, DepthTest,
    ::testing::Values(
        DepthCase{"at the limit", "<a><b></b></a>", -1},
        DepthCase{"above the limit", "<a><b><c></c></b></a>", 6},
        DepthCase{"an empty element above the limit", "<a><b><c/></b></a>", 6},
        DepthCase{"siblings", "<a><b></b><b x='1'></b ><b/></a>", -1},
        DepthCase{"closing tags lower the depth", "<a><b></b></a><a><b></b></a>", -1},
        DepthCase{"closing tags of other names", "<a><b></x><b></y></a>", -1},
        DepthCase{"text between elements", "<a>x > y<b>z<c></c></b></a>", 12},
        DepthCase{"comment inside an element", "<a><!-- <b><c><d> --><b></b></a>", -1},
        DepthCase{"CDATA inside an element", "<a><![CDATA[<b><c><d>]]><b></b></a>", -1},
        DepthCase{"processing instruction inside an element", "<a><?pi <b><c><d> ?><b></b></a>", -1},
        DepthCase{"attribute values", "<a x='<b><c>' y=\"<d><e>\" z='\"<f>'><b></b></a>", -1},
        DepthCase{"markup before the root",
                  "<?xml version='1.0'?><!-- <b><c><d> --><!DOCTYPE a [<!ENTITY e '<b><c><d>'>]><a><b/></a>", -1},
        DepthCase{"deep after a comment", "<a><!-- x --><b><c></c></b></a>", 16},
        DepthCase{"deep after an empty DOCTYPE subset", "<!DOCTYPE a []><a><b><c></c></b></a>", 21},
        DepthCase{"deep after a nested DOCTYPE subset", "<!DOCTYPE a [[]]><a><b><c></c></b></a>", 23},
        DepthCase{"deep after a DOCTYPE subset", "<!DOCTYPE a [<!ELEMENT a ANY>]><a><b><c></c></b></a>", 37},
        DepthCase{"deep after a byte order mark", "\xEF\xBB\xBF<a><b><c></c></b></a>", 9},
        DepthCase{"deep after character references",
                  "<a x='&#65;&#x41;&#1a;&amp;&#x10000000000000041;'>&#x10FFFF;&#0;&#;&#x;<b><c></c></b></a>", 74}),
    rowName<DepthCase>);

// Below the limit the guard must not change what the parser reports.
class GuardAgreesWithParserTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GuardAgreesWithParserTest, leavesTheVerdictToTheParser) {
    const std::string& text = GetParam();
    EXPECT_EQ(outcome(text), outcome(text, maxNestingDepth, false)) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GuardAgreesWithParserTest,
    ::testing::Values("", " \n\t", "<a/>", "<a/><b/>", "word", "<a>", "<a", "<a x", "<a x=", "<a x='1",
                      "<a x='1'", "<a x='1'y='2'/>", "<a/ >", "<a></b>", "</a>", "<a>text", "<a><!-- x",
                      "<a><![CDATA[ x", "<?pi x", "<?xml version='1.0'?>", "<!-- x -->", "<!x", "<!x>",
                      "<!DOCTYPE", "<!DOCTYPE a", "<!DOCTYPE a [", "<!DOCTYPE a [x", "<!DOCTYPE a []",
                      "<!DOCTYPE a [[]]><a/>", "<!DOCTYPE a []><a/>", "<!DOCTYPEa><a/>", "<a>&#;</a>",
                      "<a x='&#99999999;'/>", "<a><b/></a>junk", "\xEF\xBB\xBF<a/>", "<a></a >", "<a></ a>",
                      "<a x = \"1\" / >", "<1/>", "<a>\0</a>"s));

// The parser fails at a reference it cannot convert, before it reaches
// whatever nesting follows; that failure is the one to report.
class MalformedBeforeDeepTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MalformedBeforeDeepTest, isReportedByTheParser) {
    const std::string text = GetParam() + nest(3);
    Outcome parser = outcome(text, 2, false);
    EXPECT_NE(parser, ok) << text;
    EXPECT_EQ(outcome(text, 2), parser) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedBeforeDeepTest,
    ::testing::Values("<r x='&#12'>", "<r x=\"&#x41\">", "<r x='&#x110000;'>", "<r>&#12<", "<r>&#65 ",
                      "<r>&#1114112;", "<r>&#xg;", "<r x='1' y='&#'>"));

// Names, attribute values and text of every length up to a few words: the
// byte that ends each is found wherever it falls, also where the text
// ends inside one (a scan that skips several bytes at once is held to it).
TEST(ParseGuard, findsTheEndOfLongStretchesAtEveryLength) {
    for (std::size_t n = 0; n < 50; ++n) {
        // Names keep digits, '-', '.' and ':', which sort below letters.
        std::string name = "n";
        for (std::size_t i = 0; i < n; ++i) name += "a-7.:Z"[i % 6];
        std::string plain(n, 'v');
        for (std::size_t i = 5; i < n; i += 9) plain[i] = '>';

        std::string deepName = "<" + name + "><" + name + "><c/></" + name + "></" + name + ">";
        EXPECT_EQ(outcome(deepName, 2), (Outcome{"elements nested deeper than 2 levels",
                                                 static_cast<std::ptrdiff_t>(2 * name.size() + 4)}))
            << deepName;
        std::string attribute = "<a " + name + "='" + plain + "' " + name + "=\"" + plain + "\"><b><c/></b></a>";
        EXPECT_EQ(outcome(attribute, 2), (Outcome{"elements nested deeper than 2 levels",
                                                  static_cast<std::ptrdiff_t>(attribute.find("<c/>"))}))
            << attribute;
        std::string text = "<a>" + plain + "<b>" + plain + "<c/></b></a>";
        EXPECT_EQ(outcome(text, 2), (Outcome{"elements nested deeper than 2 levels",
                                             static_cast<std::ptrdiff_t>(text.find("<c/>"))}))
            << text;
        // After a reference the parser has rewritten, its own place for the
        // failure is off: the guard must meet the reference itself.
        for (const std::string& reference :
             {"<a x='&amp;" + plain + "&#x110000;'/>", "<a>&amp;" + plain + "&#x110000;</a>"})
            EXPECT_EQ(outcome(reference), (Outcome{"invalid numeric character entity",
                                                   static_cast<std::ptrdiff_t>(reference.find("&#"))}))
                << reference;
        for (const std::string& cut : {"<a " + name, "<a x='" + plain, "<a>" + plain, "<" + name + " x='1'"})
            EXPECT_EQ(outcome(cut), outcome(cut, maxNestingDepth, false)) << cut;
    }
}

TEST(ParseGuard, doctypeSubsetOpenAtTheEndOfTheText) {
    for (const std::string text : {"<!DOCTYPE a [", "<a/><!DOCTYPE a [", "<!DOCTYPE a [x", "<!DOCTYPE a [[]"}) {
        EXPECT_EQ(outcome(text), (Outcome{"unexpected end of data", static_cast<std::ptrdiff_t>(text.size())}))
            << text;
    }
}

}  // namespace
}  // namespace quorvel::test
