/*
 * Tests getReactantName, which takes a node's canonicalName, or its moleculeType when
 * canonicalName is absent or exactly one space. It keeps ASCII letters and digits, replaces every
 * other byte with '_', and registers the name in a ReactantTable with the node's
 * initialConcentration text. When no usable name exists it throws a Content failure naming the
 * check and the node, and leaves the table as it was. Each test parses a small node fragment with
 * ParsedDocument and checks both the returned name and the table.
 */
#include "convert/reactant_naming.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "test_support.h"

namespace quorvel::test {
namespace {

struct NameCase {
    const char* what;
    const char* children;  // of the reactant's node element
    // The name both returned and used as the table key.
    std::string expected;
};

// Lets gtest print a case by its description rather than its raw bytes.
std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.what; }

class ReactantNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReactantNameTest, keepsAsciiLettersAndDigitsAndReplacesEveryOtherByte) {
    const NameCase& c = GetParam();
    ParsedDocument doc(std::string("<node>") + c.children + "</node>");
    ReactantTable reactants;
    // On a mismatch the raw children are streamed, so the offending bytes show.
    EXPECT_EQ(getReactantName(doc.firstChild(), doc.first(), reactants), c.expected) << c.children;
    // One call on an empty table adds exactly one entry, keyed by the returned name.
    ASSERT_EQ(reactants.size(), 1u);
    EXPECT_EQ(reactants.at(0).key, c.expected);
}

// Replacement is per byte, after XML decoding. The two-byte UTF-8 é gives "__", &#x20AC; becomes
// three UTF-8 bytes and so "x___", and &amp; decodes to the single byte '&'. Only a value of
// exactly one space falls back: an empty value or two spaces is used as it is.
INSTANTIATE_TEST_SUITE_P(
    Names, ReactantNameTest,
    ::testing::Values(
        NameCase{"hyphen", R"(<att name="canonicalName" value="Ras-GTP"/>)", "Ras_GTP"},
        NameCase{"plus", R"(<att name="canonicalName" value="Ca2+"/>)", "Ca2_"},
        NameCase{"leading digit stays", R"(<att name="canonicalName" value="2-AG"/>)", "2_AG"},
        NameCase{"space", R"(<att name="canonicalName" value="A B"/>)", "A_B"},
        NameCase{"every letter and digit kept",
                 R"(<att name="canonicalName" value="azAZ09qQ5"/>)", "azAZ09qQ5"},
        NameCase{"bytes next to the letter and digit ranges",
                 R"(<att name="canonicalName" value="/:@[`{_."/>)", "________"},
        NameCase{"control bytes and DEL", R"(<att name="canonicalName" value="a&#9;b&#127;"/>)", "a_b_"},
        NameCase{"two byte UTF-8 letter", "<att name=\"canonicalName\" value=\"\xC3\xA9\"/>", "__"},
        NameCase{"character reference stored as UTF-8", R"(<att name="canonicalName" value="x&#x20AC;"/>)",
                 "x___"},
        NameCase{"entity reference is one byte", R"(<att name="canonicalName" value="A&amp;B"/>)", "A_B"},
        NameCase{"single space falls back to moleculeType",
                 R"(<att name="canonicalName" value=" "/><att name="moleculeType" value="Protein kinase"/>)",
                 "Protein_kinase"},
        NameCase{"absent canonicalName falls back",
                 R"(<att name="moleculeType" value="M-1"/>)", "M_1"},
        NameCase{"fallback text used as it is",
                 R"(<att name="canonicalName" value=" "/><att name="moleculeType" value=" "/>)", "_"},
        NameCase{"empty canonicalName is used",
                 R"(<att name="canonicalName" value=""/><att name="moleculeType" value="M"/>)", ""},
        NameCase{"two spaces are used",
                 R"(<att name="canonicalName" value="  "/><att name="moleculeType" value="M"/>)", "__"},
        NameCase{"tab is used", R"(<att name="canonicalName" value="&#9;"/><att name="moleculeType" value="M"/>)",
                 "_"},
        NameCase{"absent canonicalName and empty moleculeType",
                 R"(<att name="moleculeType" value=""/>)", ""},
        NameCase{"canonicalName without value passed over",
                 R"(<att name="canonicalName"/><att name="canonicalName" value="B"/>)", "B"}),
    rowName<NameCase>);

// Two nodes, each with the given children, named one after the other.
class RegistryUpdateTest : public ::testing::Test {
protected:
    // Every parsed document is kept alive in docs_, because the table's concentration text points
    // into the document it came from. The returned reference is into the table and must stay valid
    // as more names are added.
    const std::string& name(const std::string& children) {
        docs_.push_back(std::make_unique<ParsedDocument>("<node>" + children + "</node>"));
        return getReactantName(docs_.back()->firstChild(), docs_.back()->first(), reactants);
    }

    // Gives three outcomes: "<no entry>" when the name is unregistered, nullopt when the entry
    // holds no concentration text, otherwise that text.
    std::optional<std::string> concentration(const std::string& reactant) const {
        const auto* entry = reactants.find(reactant);
        if (!entry) return "<no entry>";
        return text(entry->value.initialConcentration);
    }

    // Held by unique_ptr so that growing the vector never moves a document the table points into.
    std::vector<std::unique_ptr<ParsedDocument>> docs_;
    ReactantTable reactants;
};

TEST_F(RegistryUpdateTest, registersTheNameWithItsConcentrationText) {
    name(R"(<att name="initialConcentration" value=" 5e1 "/><att name="canonicalName" value="A"/>)");
    name(R"(<att name="canonicalName" value="B"/>)");
    // The concentration text is kept verbatim, blanks included, even though the attribute comes
    // before canonicalName.
    EXPECT_EQ(concentration("A"), " 5e1 ");
    EXPECT_EQ(concentration("B"), std::nullopt);
    // The stored text points into the first document rather than being a separate copy.
    EXPECT_TRUE(docs_[0]->owns(reactants.find("A")->value.initialConcentration));
}

TEST_F(RegistryUpdateTest, sourcesSharingANameShareOneEntryWithTheLaterValue) {
    name(R"(<att name="canonicalName" value="A-B"/><att name="initialConcentration" value="1"/>)");
    // "A-B" and "A+B" both become "A_B", so the second call reuses the entry and overwrites its
    // concentration with "2".
    EXPECT_EQ(name(R"(<att name="canonicalName" value="A+B"/><att name="initialConcentration" value="2"/>)"),
              "A_B");
    EXPECT_EQ(reactants.size(), 1u);
    EXPECT_EQ(concentration("A_B"), "2");

    name(R"(<att name="canonicalName" value="A.B"/>)");
    EXPECT_EQ(reactants.size(), 1u);
    // A later source without initialConcentration resets the value to null instead of keeping "2".
    EXPECT_EQ(concentration("A_B"), std::nullopt);

    name(R"(<att name="canonicalName" value="A B"/><att name="initialConcentration" value=""/>)");
    // An empty attribute value is stored as empty text, not as null.
    EXPECT_EQ(concentration("A_B"), "");
}

TEST_F(RegistryUpdateTest, returnedNamesStayValidAsTheRegistryGrows) {
    // first refers into the table; five later names on both sides of "M" must not invalidate it.
    const std::string& first = name(R"(<att name="canonicalName" value="M"/>)");
    for (const char* other : {"A", "Z", "B", "Y", "C"})
        name(std::string(R"(<att name="canonicalName" value=")") + other + R"("/>)");
    EXPECT_EQ(first, "M");
    EXPECT_EQ(reactants.size(), 6u);
}

struct MissingNameCase {
    const char* what;
    const char* children;
};

std::ostream& operator<<(std::ostream& os, const MissingNameCase& c) { return os << c.what; }

class MissingNameTest : public ::testing::TestWithParam<MissingNameCase> {};

TEST_P(MissingNameTest, failsTheCheckNameAndChangesNothing) {
    // K is registered first so the test can show that a failing call leaves earlier entries
    // untouched.
    ParsedDocument known(R"(<node><att name="canonicalName" value="K"/><att name="initialConcentration" value="1"/></node>)");
    ReactantTable reactants;
    getReactantName(known.firstChild(), known.first(), reactants);

    // The failure message is expected to cite this node's id and label.
    ParsedDocument doc(std::string(R"(<node id="n7" label="Ras">)") + GetParam().children + "</node>");
    try {
        getReactantName(doc.firstChild(), doc.first(), reactants);
        ADD_FAILURE() << "no error for " << GetParam().children;
    } catch (const Failure& e) {
        EXPECT_EQ(e.cause(), FailureCause::Content);
        std::string message = e.what();
        // rfind from position 0 checks that the message starts with this prefix.
        EXPECT_EQ(message.rfind("getReactantName: check \"name\" failed: node id \"n7\" label \"Ras\"", 0), 0u)
            << message;
    }
    ASSERT_EQ(reactants.size(), 1u);
    EXPECT_EQ(text(reactants.find("K")->value.initialConcentration), "1");
}

// Attribute names match case-sensitively, so "CanonicalName" and "moleculetype" count as absent.
INSTANTIATE_TEST_SUITE_P(
    Failures, MissingNameTest,
    ::testing::Values(
        MissingNameCase{"no children", ""},
        MissingNameCase{"neither entry", R"(<att name="initialConcentration" value="1"/>)"},
        MissingNameCase{"single space and no moleculeType", R"(<att name="canonicalName" value=" "/>)"},
        MissingNameCase{"entries without values",
                        R"(<att name="canonicalName"/><att name="moleculeType"/>)"},
        MissingNameCase{"names differ in case",
                        R"(<att name="CanonicalName" value="A"/><att name="moleculetype" value="B"/>)"}),
    rowName<MissingNameCase>);

TEST(ReactantNaming, missingNameWithoutAnyNodeStillNamesTheCheck) {
    ReactantTable reactants;
    try {
        // With null arguments there is no node to cite, yet the message still names the function
        // and the check, and nothing is registered.
        getReactantName(nullptr, nullptr, reactants);
        ADD_FAILURE() << "no error";
    } catch (const Failure& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("getReactantName"), std::string::npos) << message;
        EXPECT_NE(message.find("\"name\""), std::string::npos) << message;
    }
    EXPECT_TRUE(reactants.empty());
}

}  // namespace
}  // namespace quorvel::test
