/*
 * Checks that scanElement, started at the byte where the parser's element x begins, finds the
 * whole of x as written. It must run to the end of an empty-element tag, or to the end tag that
 * closes x, past markup inside quoted values, comments, CDATA, processing instructions,
 * declarations and nested elements of the same name. Each row also checks that the start tag ends
 * with '>' and, for an element with content, that closeTag points at a '<'. A text that ends
 * inside an element must throw Failure.
 */
#include "import/element_extent.h"

#include <string>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "loaded_document.h"
#include "test_support.h"

namespace quorvel {
namespace {

struct ExtentCase {
    const char* what;
    const char* text;    // holds one element named x
    const char* span;    // the whole of x, as written
    bool selfClosing;
};

class ElementExtentTest : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(ElementExtentTest, FindsTheWholeElementAsTheParserReadIt) {
    const ExtentCase& c = GetParam();
    test::LoadedDocument document(c.text);
    const Node* x = document.find("x");
    ASSERT_NE(x, nullptr);
    // The scanner reads the original bytes, so the node's place in the parsed text is mapped back
    // to an offset in the original first.
    std::size_t at = document.text().offsetOf(startOf(x));
    ElementExtent extent = scanElement(document.original(), at);
    // extent.end is one past the last byte of x, so end - at is the length of the span.
    EXPECT_EQ(document.original().substr(at, extent.end - at), c.span);
    EXPECT_EQ(extent.start.selfClosing, c.selfClosing);
    if (!c.selfClosing) {
        EXPECT_EQ(document.original()[extent.closeTag], '<');
    }
    EXPECT_EQ(document.original()[extent.start.end - 1], '>');
}

// The rows marked "which the parser does not match" and "which the parser takes as name bytes" tie
// the scanner to how the parser reads a text, not to well-formed XML.
const ExtentCase extentCases[] = {
    {"empty element tag", "<g><x a=\"1\"/><y/></g>", "<x a=\"1\"/>", true},
    {"values holding markup", "<g><x a=\"/>\" b='>\"'>t</x></g>", "<x a=\"/>\" b='>\"'>t</x>", false},
    {"nested elements of the same name", "<g><x><x><x/></x></x><x/></g>", "<x><x><x/></x></x>", false},
    {"comment holding an end tag", "<g><x><!-- </x> --></x></g>", "<x><!-- </x> --></x>", false},
    {"CDATA holding a start tag", "<g><x><![CDATA[<x>]]></x></g>", "<x><![CDATA[<x>]]></x>", false},
    {"processing instruction", "<g><x><?pi a>b?></x></g>", "<x><?pi a>b?></x>", false},
    {"declaration with brackets", "<g><x><!DOCTYPE d [<!ENTITY e \">\">]></x></g>",
     "<x><!DOCTYPE d [<!ENTITY e \">\">]></x>", false},
    {"blank before the end of the end tag", "<g><x>t</x  ></g>", "<x>t</x  >", false},
    {"end tag of another name, which the parser does not match", "<g><x><y></z></x></g>", "<x><y></z></x>", false},
    {"quotes inside names, which the parser takes as name bytes", "<g><x a\"b='>' c=\"/>\"/><y/></g>",
     "<x a\"b='>' c=\"/>\"/>", true},
    {"other declaration, which ends at its first closing bracket", "<g><x><!ELEMENT [>]></x></g>",
     "<x><!ELEMENT [>]></x>", false},
    {"top-level element", "<x>\n  <y/>\n</x>\n", "<x>\n  <y/>\n</x>", false},
};

INSTANTIATE_TEST_SUITE_P(Texts, ElementExtentTest, ::testing::ValuesIn(extentCases), test::rowName<ExtentCase>);

TEST(ElementExtent, ATextThatEndsInsideAnElementIsAFailureNotARead) {
    // Each text stops before x ends: inside a value, after the start tag alone, inside a comment,
    // and after a child that is closed while x is not.
    for (const char* text : {"<x a=\"1", "<x>", "<x><!-- ", "<x><y></y>"}) {
        EXPECT_THROW(scanElement(text, 0), Failure) << text;
    }
}

}  // namespace
}  // namespace quorvel
