#include "import/edits.h"
#include "import/markup_insertion.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loaded_document.h"
#include "network/attribute_lookup.h"
#include "test_support.h"

namespace quorvel {
namespace {

TEST(EscapeAttributeValue, TheParserReadsBackEveryByte) {
    const std::string values[] = {"A&B <x>", "say \"hi\"", "it's", "two\nlines\tand\rreturn", "&amp; already",
                                  "Ca\xC2\xB2\xE2\x81\xBA", ""};
    for (const std::string& value : values) {
        test::LoadedDocument document("<a v=\"" + escapeAttributeValue(value) + "\"/>");
        EXPECT_EQ(std::string(getAttribute("v", document.find("a"))), value);
    }
}

TEST(Splice, AppliesEditsInOffsetOrderAndKeepsTheOrderOfEditsAtOneOffset) {
    std::string text = "0123456789";
    std::vector<Edit> edits = {{7, 1, "x"}, {2, 0, "a"}, {2, 0, "b"}, {0, 0, "<"}, {10, 0, ">"}};
    EXPECT_EQ(splice(text, 0, text.size(), edits), "<01ab23456x89>");
    // A part of the text takes only the edits inside it.
    EXPECT_EQ(splice(text, 2, 8, edits), "ab23456x");
}

TEST(OriginalOffset, LeadsEveryByteOfTheSplicedTextBackToWhereItCameFrom) {
    // "0123456789" with "ab" put at 2, "7" replaced by "x", and after the end
    // a line of its own ("\n ") followed by a copy of "345" with "q" put at 4.
    const std::string text = "0123456789";
    const std::vector<Edit> edits = {{7, 1, "x"}, {2, 0, "ab"}, {10, "\n ", "3q45", 3, {{4, 0, "q"}}}};
    ASSERT_EQ(splice(text, 0, text.size(), edits), "01ab23456x89\n 3q45");
    // Byte by byte of the spliced text: its place in the text.
    const std::size_t expected[] = {0, 1, 2, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 3, 4, 4, 5};
    for (std::size_t i = 0; i < sizeof expected / sizeof *expected; ++i)
        EXPECT_EQ(originalOffset(0, edits, i), expected[i]) << "byte " << i;
    // Past the end, as past the last edit.
    EXPECT_EQ(originalOffset(0, {}, 4), 4u);
}

struct InsertionCase {
    const char* what;
    const char* text;      // holds one element named x
    const char* expected;  // the text with <c/> made x's first child
};

class InsertFirstChildTest : public ::testing::TestWithParam<InsertionCase> {};

TEST_P(InsertFirstChildTest, AddsTheChildAndChangesNothingElse) {
    const InsertionCase& c = GetParam();
    test::LoadedDocument document(c.text);
    Edit edit = insertFirstChild(document.text(), document.find("x"), "<c/>");
    EXPECT_EQ(splice(document.original(), 0, document.original().size(), {edit}), c.expected);
}

const InsertionCase insertionCases[] = {
    {"empty element tag", "<g>\n  <x id=\"1\"/>\n</g>", "<g>\n  <x id=\"1\"><c/></x>\n</g>"},
    {"children on lines of their own", "<g>\n  <x>\n    <y/>\n  </x>\n</g>",
     "<g>\n  <x>\n    <c/>\n    <y/>\n  </x>\n</g>"},
    {"children on one line", "<g><x a='>'><y/><z/></x></g>", "<g><x a='>'><c/><y/><z/></x></g>"},
    {"text before the first child", "<g><x>t<y/></x></g>", "<g><x><c/>t<y/></x></g>"},
    {"no child element", "<g><x>text</x></g>", "<g><x><c/>text</x></g>"},
};

INSTANTIATE_TEST_SUITE_P(Elements, InsertFirstChildTest, ::testing::ValuesIn(insertionCases),
                         test::rowName<InsertionCase>);

struct AttributeCase {
    const char* what;
    const char* text;      // holds one element named x
    const char* expected;  // the text with n="v" added to x
};

class AppendAttributeTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AppendAttributeTest, AddsItAfterTheLastAttribute) {
    const AttributeCase& c = GetParam();
    test::LoadedDocument document(c.text);
    Edit edit = appendAttribute(document.text(), document.find("x"), "n", "v");
    EXPECT_EQ(splice(document.original(), 0, document.original().size(), {edit}), c.expected);
}

const AttributeCase attributeCases[] = {
    {"no attribute", "<g><x>t</x></g>", "<g><x n=\"v\">t</x></g>"},
    {"empty element tag with blanks", "<g><x a=\"1\"  /></g>", "<g><x a=\"1\" n=\"v\"  /></g>"},
    {"references that shrink the parsed value", "<g><x a=\"&amp;&#60;\" b='&quot;'></x></g>",
     "<g><x a=\"&amp;&#60;\" b='&quot;' n=\"v\"></x></g>"},
    {"empty value", "<g><x a=\"\"/></g>", "<g><x a=\"\" n=\"v\"/></g>"},
};

INSTANTIATE_TEST_SUITE_P(Elements, AppendAttributeTest, ::testing::ValuesIn(attributeCases),
                         test::rowName<AttributeCase>);

TEST(IndentationOf, IsTheBlankStartOfTheLineOnly) {
    std::string text = "a\n    <x/>\n  b <y/>";
    EXPECT_EQ(indentationOf(text, text.find("<x")), "    ");
    EXPECT_EQ(indentationOf(text, text.find("<y")), "");
    EXPECT_EQ(indentationOf("  <z/>", 2), "  ");
}

}  // namespace
}  // namespace quorvel
