// The shipped template files: structure the model checker needs, and rates
// that follow mass-action kinetics on exactly the guard's condition.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model_inspection.h"

namespace quorvel::test {
namespace {

// Ends in a slash so a file name can be appended directly.
const std::string templatesDir = std::string(QUORVEL_SOURCE_DIR) + "/templates/";

// One shipped template file and what its rate, guard and assignment must contain; the factors are
// written exactly as the rate spells them.
struct TemplateCase {
    const char* file;
    const char* process;  // the process-name placeholder of its scenario
    // The placeholder of the reactant the assignment changes; its maximum is built by inserting
    // "MAX", so "_C" gives "_MAXC".
    const char* output;
    const char* firstFactor;   // "_A" when active, "(_MAXA - _A)" when inactive
    const char* secondFactor;  // likewise for _B; null for a single-input reaction
    std::vector<const char*> foreign;  // placeholders its scenario leaves unreplaced
};

// scenario0 has one input, so secondFactor is null; the scenario12 suffix lists the active inputs:
// "AB" both, "A" or "B" one with the other as (_MAX - level), and "_" neither.
const std::vector<TemplateCase> templateCases = {
    {"scenario0.xml", "_SCENARIO0", "_B", "_A", nullptr, {"_C", "_MAXA", "_MAXC", "_SCENARIO12"}},
    {"scenario12_AB.xml", "_SCENARIO12", "_C", "_A", "_B", {"_SCENARIO0"}},
    {"scenario12_A.xml", "_SCENARIO12", "_C", "_A", "(_MAXB - _B)", {"_SCENARIO0"}},
    {"scenario12_B.xml", "_SCENARIO12", "_C", "(_MAXA - _A)", "_B", {"_SCENARIO0"}},
    {"scenario12_.xml", "_SCENARIO12", "_C", "(_MAXA - _A)", "(_MAXB - _B)", {"_SCENARIO0"}},
};

// Lets gtest print a case as its file name.
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.file; }

// What makes a factor positive, in integers: the level above 0, or the
// level below its maximum.
std::string positive(const std::string& factor) {
    // "_A" gives "_A > 0". For "(_MAXA - _A)" the maximum runs from after "(" to the first space,
    // "_MAXA", and the level from after the last space, "_A)", whose ")" pop_back drops, giving
    // "_A < _MAXA".
    if (factor[0] != '(') return factor + " > 0";
    std::string max = factor.substr(1, factor.find(' ') - 1);
    std::string level = factor.substr(factor.rfind(' ') + 1);
    level.pop_back();
    return level + " < " + max;
}

bool occursAsPlaceholder(const std::string& text, const std::string& placeholder) {
    // An occurrence counts only when it ends the text or is followed by a non-alphanumeric
    // character, so "_K" inside "_KX" does not count; searching on from at + 1 also finds
    // overlapping occurrences.
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + 1)) {
        std::size_t after = at + placeholder.size();
        if (after == text.size() || !std::isalnum(static_cast<unsigned char>(text[after]))) return true;
    }
    return false;
}

// Each test below runs once for every entry of templateCases.
class TemplateFile : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateFile, IsOneSelfLoopAutomatonWithPlacedElements) {
    const TemplateCase& c = GetParam();
    Template t = readTemplate(readFile(templatesDir + c.file));
    EXPECT_EQ(t.name, c.process);
    // ASSERT because the indexing below needs exactly one location.
    ASSERT_EQ(t.locations.size(), 1u);
    const Location& location = t.locations[0];
    // Ids must be unique in the whole document: built from the process name.
    EXPECT_EQ(location.id.rfind(std::string(c.process) + ".", 0), 0u) << location.id;
    EXPECT_EQ(t.init, location.id);
    ASSERT_EQ(t.transitions.size(), 1u);
    const Transition& loop = t.transitions[0];
    EXPECT_EQ(loop.source, location.id);
    EXPECT_EQ(loop.target, location.id);
    EXPECT_TRUE(location.placed);
    for (const Label& label : location.labels) EXPECT_TRUE(label.placed) << label.kind;
    for (const Label& label : loop.labels) EXPECT_TRUE(label.placed) << label.kind;
    // The self-loop must carry at least two nails, all with coordinates; nailsPlaced alone is true
    // for zero nails, which the count rules out.
    EXPECT_GE(loop.nails, 2u);
    EXPECT_TRUE(loop.nailsPlaced);
}

TEST_P(TemplateFile, RateIsMassActionOnTheGuardsOwnCondition) {
    const TemplateCase& c = GetParam();
    Template t = readTemplate(readFile(templatesDir + c.file));
    ASSERT_EQ(t.locations.size(), 1u);
    ASSERT_EQ(t.transitions.size(), 1u);
    const Label* rate = findLabel(t.locations[0].labels, "exponentialrate");
    const Label* guard = findLabel(t.transitions[0].labels, "guard");
    const Label* assignment = findLabel(t.transitions[0].labels, "assignment");
    ASSERT_TRUE(rate && guard && assignment);

    std::string out = c.output;
    std::string max = "_MAX" + out.substr(1);
    // For scenario12_A this is "_A > 0 && _B < _MAXB && _C + (_INC) >= 0 && _C + (_INC) <= _MAXC":
    // each factor positive and the output within 0 and its maximum after the increment.
    std::string expectedGuard = positive(c.firstFactor) + (c.secondFactor ? " && " + positive(c.secondFactor) : "") +
                                " && " + out + " + (_INC) >= 0 && " + out + " + (_INC) <= " + max;
    EXPECT_EQ(guard->text, expectedGuard);

    // The rate repeats the guard text verbatim as its condition; for scenario12_AB it is
    // "((<guard>) ? 1.0 * _K * _SCALE * _A * _B : 0.0)".
    std::string lambda = std::string("1.0 * _K * _SCALE * ") + c.firstFactor +
                         (c.secondFactor ? std::string(" * ") + c.secondFactor : "");
    EXPECT_EQ(rate->text, "((" + guard->text + ") ? " + lambda + " : 0.0)");
    EXPECT_EQ(assignment->text, out + " = " + out + " + (_INC)");
}

TEST_P(TemplateFile, DeclarationIsOnlyLineCommentsNamingTheReaction) {
    const TemplateCase& c = GetParam();
    std::string raw = readFile(templatesDir + c.file);
    Template t = readTemplate(raw);
    ASSERT_FALSE(t.declaration.empty());
    std::istringstream lines(t.declaration);
    // Every declaration line must be a line comment, so the declaration declares nothing itself.
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("//", 0), 0u) << line;
    for (const char* mentioned : {c.process, "_K", "_INC", c.output})
        EXPECT_TRUE(occursAsPlaceholder(t.declaration, mentioned)) << mentioned;
    // The model checker drops text after an XML comment inside a text element.
    EXPECT_EQ(raw.find("<!--"), std::string::npos);
    // readTemplate parses a zero-terminated buffer, so a zero byte would end the text early; an
    // XML declaration is allowed only at the start of a document, and the header file begins with
    // one.
    EXPECT_EQ(raw.find('\0'), std::string::npos);
    EXPECT_EQ(raw.find("<?xml"), std::string::npos);
}

TEST_P(TemplateFile, UsesOnlyItsScenariosPlaceholders) {
    const TemplateCase& c = GetParam();
    std::string raw = readFile(templatesDir + c.file);
    // Placeholders of the other scenario must not appear anywhere in the raw file, comments
    // included.
    for (const char* placeholder : c.foreign) EXPECT_FALSE(occursAsPlaceholder(raw, placeholder)) << placeholder;
}

INSTANTIATE_TEST_SUITE_P(Shipped, TemplateFile, ::testing::ValuesIn(templateCases),
                         [](const ::testing::TestParamInfo<TemplateCase>& info) {
                             // Test names may hold only letters, digits and underscores:
                             // "scenario12_AB.xml" gives "scenario12_AB", and "scenario12_.xml"
                             // gives "scenario12_none".
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             if (name.back() == '_') name += "none";
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(HeaderFile, OpensTheNtaElementAndNothingAfterIt) {
    std::string header = readFile(templatesDir + "header.xml");
    // The header, then an empty declaration, an empty system line and "</nta>", must read as an
    // nta holding just those two elements.
    Model empty = readModel(header + "<declaration>int[0,2147483647] ;</declaration><system>system ;</system></nta>");
    EXPECT_EQ(empty.topLevelOrder, (std::vector<std::string>{"declaration", "system"}));
    std::size_t open = header.rfind("<nta>");
    ASSERT_NE(open, std::string::npos);
    // Only whitespace may follow "<nta>", whose 5 characters are skipped, and the header must
    // begin with the XML declaration.
    EXPECT_EQ(header.find_first_not_of(" \t\r\n", open + 5), std::string::npos);
    EXPECT_EQ(header.rfind("<?xml", 0), 0u);
}

}  // namespace
}  // namespace quorvel::test
