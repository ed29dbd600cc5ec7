/*
 * Fixes the lookup rules of the attribute helpers against parsed text. getAtt walks the siblings
 * from a given node for the first child whose name attribute equals the key exactly and has a
 * value, and returns that value. getAtts does the same for several keys in one walk and must agree
 * with getAtt key by key. getAttribute reads an element's own attribute. getArrowType reads
 * cy:targetArrow from the first graphics child only. Results are compared as optional strings, so
 * an empty value and an absent one stay distinct.
 */
#include "network/attribute_lookup.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvel::test {
namespace {

// One row of a rules table; expected is nullopt when the lookup must find nothing. The
// getArrowType rows leave key empty because that lookup takes no key.
struct LookupCase {
    const char* what;
    const char* children;  // the content of the element whose children are searched
    const char* key;
    std::optional<std::string> expected;
};

// Lets gtest print a row by its name in failure messages instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const LookupCase& c) { return os << c.what; }

class GetAttTest : public ::testing::TestWithParam<LookupCase> {};

// The children are wrapped in <e>, and the search starts at e's first child, which may be text or
// CDATA rather than an element.
TEST_P(GetAttTest, findsTheValueOfTheFirstQualifyingChild) {
    const LookupCase& c = GetParam();
    ParsedDocument doc(std::string("<e>") + c.children + "</e>");
    EXPECT_EQ(text(getAtt(c.key, doc.firstChild())), c.expected) << c.children;
}

// One walk for several keys gives each what its own walk gives, whatever
// the other keys (the same key twice, keys found earlier or later).
TEST_P(GetAttTest, oneWalkForSeveralKeysGivesTheSame) {
    const LookupCase& c = GetParam();
    ParsedDocument doc(std::string("<e>") + c.children + "</e>");
    // The keys include a key no row uses ("x"), "k", the empty key, and the row's own key twice.
    // Duplicate keys and keys answered by other children in the same walk are therefore exercised
    // together.
    const std::string_view keys[] = {"x", c.key, "k", "", c.key};
    const char* values[5];
    // values[i] receives the result for keys[i]; the count 5 must match the length of both arrays.
    getAtts(doc.firstChild(), keys, values, 5);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(text(values[i]), text(getAtt(std::string(keys[i]).c_str(), doc.firstChild())))
            << c.children << " key \"" << keys[i] << '"';
}

// Matching is exact: case, blanks and length all count. A name is compared after its entities are
// decoded and ends at a decoded zero byte, so "k&#0;x" matches "k". Only direct children are
// searched, whatever their element name. On one child, any of its name attributes can match and
// the last value attribute is taken. Name and value must sit on the same child.
INSTANTIATE_TEST_SUITE_P(
    Rules, GetAttTest,
    ::testing::Values(
        LookupCase{"plain match", R"(<att name="k" value="1"/>)", "k", "1"},
        LookupCase{"key differs in case", R"(<att name="K" value="1"/>)", "k", std::nullopt},
        LookupCase{"name with a leading blank", R"(<att name=" k" value="1"/>)", "k", std::nullopt},
        LookupCase{"name with a trailing blank", R"(<att name="k " value="1"/>)", "k", std::nullopt},
        LookupCase{"name longer than the key", R"(<att name="kk" value="1"/>)", "k", std::nullopt},
        LookupCase{"key longer than the name", R"(<att name="k" value="1"/>)", "kk", std::nullopt},
        LookupCase{"name written with an entity", R"(<att name="a&amp;b" value="1"/>)", "a&b", "1"},
        LookupCase{"name ending at a zero byte", R"(<att name="k&#0;x" value="1"/>)", "k", "1"},
        LookupCase{"text and CDATA before the child", R"(text<![CDATA[x]]><att name="k" value="1"/>)", "k",
                   "1"},
        LookupCase{"no descent into grandchildren", R"(<att name="x"><att name="k" value="1"/></att>)", "k",
                   std::nullopt},
        LookupCase{"grandchild skipped, later child found",
                   R"(<att><att name="k" value="1"/></att><att name="k" value="2"/>)", "k", "2"},
        LookupCase{"first matching child wins", R"(<att name="k" value="1"/><att name="k" value="2"/>)", "k",
                   "1"},
        LookupCase{"child without value passed over", R"(<att name="k"/><att name="k" value="2"/>)", "k",
                   "2"},
        LookupCase{"last value attribute counts", R"(<att name="k" value="1" value="2"/>)", "k", "2"},
        LookupCase{"value before name", R"(<att value="3" name="k"/>)", "k", "3"},
        LookupCase{"second of two names matches", R"(<att name="x" name="k" value="3"/>)", "k", "3"},
        LookupCase{"first of two names matches", R"(<att name="x" name="k" value="3"/>)", "x", "3"},
        LookupCase{"child named graphics", R"(<graphics name="k" value="5"/>)", "k", "5"},
        LookupCase{"child named node", R"(<node name="k" value="5"/>)", "k", "5"},
        LookupCase{"empty value is present", R"(<att name="k" value=""/>)", "k", ""},
        LookupCase{"empty key matches an empty name", R"(<att name="" value="4"/>)", "", "4"},
        LookupCase{"name and value on different children", R"(<att name="k"/><att value="1"/>)", "k",
                   std::nullopt},
        LookupCase{"value before a child with the name", R"(<att value="1"/><att name="k"/>)", "k",
                   std::nullopt},
        LookupCase{"attribute names differ in case", R"(<att Name="k" value="1"/><att name="k" Value="2"/>)",
                   "k", std::nullopt},
        LookupCase{"prefixed attribute names", R"(<att cy:name="k" value="1"/><att name="k" cy:value="2"/>)",
                   "k", std::nullopt},
        LookupCase{"no children", "", "k", std::nullopt}),
    rowName<LookupCase>);

// The search starts at the given node, so starting from the second sibling passes over the first;
// a null start gives null.
TEST(GetAtt, searchesFromTheGivenNodeOnwards) {
    ParsedDocument doc(R"(<e><att name="k" value="1"/><att name="k" value="2"/></e>)");
    const Node* second = doc.firstChild()->next_sibling();
    EXPECT_EQ(text(getAtt("k", second)), "2");
    EXPECT_EQ(getAtt("k", nullptr), nullptr);
}

// The value points into the document's own buffer, so it is valid only while the document lives.
TEST(GetAtt, returnsTextInsideTheParsedDocument) {
    ParsedDocument doc(R"(<e><att name="k" value="1"/></e>)");
    EXPECT_TRUE(doc.owns(getAtt("k", doc.firstChild())));
}

class GetAttributeTest : public ::testing::TestWithParam<LookupCase> {};

// doc.first() is the top element itself; only its own attributes are read, never those of its
// children.
TEST_P(GetAttributeTest, readsTheElementsOwnAttribute) {
    const LookupCase& c = GetParam();
    ParsedDocument doc(c.children);
    EXPECT_EQ(text(getAttribute(c.key, doc.first())), c.expected) << c.children;
}

// Unlike the value in getAtt, the first of two equal attribute names wins here. A prefix is part
// of the name compared, and character and entity references are decoded.
INSTANTIATE_TEST_SUITE_P(
    Rules, GetAttributeTest,
    ::testing::Values(
        LookupCase{"first of two equal names", R"(<edge source="a" source="b"/>)", "source", "a"},
        LookupCase{"empty value is present", R"(<edge source=""/>)", "source", ""},
        LookupCase{"name differs in case", R"(<edge Source="a"/>)", "source", std::nullopt},
        LookupCase{"searched name with a blank", R"(<edge source="a"/>)", " source", std::nullopt},
        LookupCase{"prefix is part of the name", R"(<edge cy:source="a" source="b"/>)", "source", "b"},
        LookupCase{"prefixed name found whole", R"(<edge source="b" cy:source="a"/>)", "cy:source", "a"},
        LookupCase{"children are not attributes", R"(<edge><att source="a"/></edge>)", "source", std::nullopt},
        LookupCase{"value with character references", R"(<edge source="&#x41;&lt;&#66;"/>)", "source", "A<B"}),
    rowName<LookupCase>);

class GetArrowTypeTest : public ::testing::TestWithParam<LookupCase> {};

// The children are wrapped in <edge>, and getArrowType is given the edge's first child, from which
// it walks the siblings.
TEST_P(GetArrowTypeTest, readsTheFirstGraphicsChild) {
    const LookupCase& c = GetParam();
    ParsedDocument doc(std::string("<edge>") + c.children + "</edge>");
    EXPECT_EQ(text(getArrowType(doc.firstChild())), c.expected) << c.children;
}

// Only the first child named exactly graphics is read, even when it lacks the attribute. The
// attribute must be spelled exactly cy:targetArrow, the first of two wins, and graphics nested
// inside another child is not found.
INSTANTIATE_TEST_SUITE_P(
    Rules, GetArrowTypeTest,
    ::testing::Values(
        LookupCase{"plain", R"(<graphics cy:targetArrow="6"/>)", "", "6"},
        LookupCase{"after other children and text",
                   R"( x <att name="cy:targetArrow" value="1"/><graphics cy:targetArrow="3"/>)", "", "3"},
        LookupCase{"only the first graphics child counts",
                   R"(<graphics/><graphics cy:targetArrow="6"/>)", "", std::nullopt},
        LookupCase{"first of two equal attributes",
                   R"(<graphics cy:targetArrow="6" cy:targetArrow="3"/>)", "", "6"},
        LookupCase{"attribute without its prefix", R"(<graphics targetArrow="6"/>)", "", std::nullopt},
        LookupCase{"another prefix", R"(<graphics xy:targetArrow="6"/>)", "", std::nullopt},
        LookupCase{"attribute name differs in case", R"(<graphics cy:targetarrow="6"/>)", "", std::nullopt},
        LookupCase{"element name differs in case",
                   R"(<Graphics cy:targetArrow="6"/><graphics cy:targetArrow="3"/>)", "", "3"},
        LookupCase{"prefixed element name", R"(<cy:graphics cy:targetArrow="6"/>)", "", std::nullopt},
        LookupCase{"graphics inside another child", R"(<att><graphics cy:targetArrow="6"/></att>)", "",
                   std::nullopt},
        LookupCase{"empty value is present", R"(<graphics cy:targetArrow=""/>)", "", ""},
        LookupCase{"no graphics child", R"(<att name="k" value="1"/>)", "", std::nullopt},
        LookupCase{"no children", "", "", std::nullopt}),
    rowName<LookupCase>);

// A null start gives null rather than a lookup.
TEST(GetArrowType, noFirstNodeIsAbsent) { EXPECT_EQ(getArrowType(nullptr), nullptr); }

}  // namespace
}  // namespace quorvel::test
