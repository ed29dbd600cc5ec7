// Labels of one form take the program compiled for the first of them with
// their own slots: every program is the one compiling the label alone
// gives, also where the form's variables are folded, repeated, doubles,
// locals or constants, and where a label of other doubles' values takes
// only the tree of one parsed before.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/source.h"
#include "verify/model/model_builder.h"
#include "verify/model/model_reader.h"
#include "xml/parse.h"

namespace quorvel::verify::test {
namespace {

// One template's labels: the rate on its only location, and the guard and assignment on its
// self-loop transition, written as a person writes them and escaped by modelOf.
struct Reaction {
    std::string rate;
    std::string guard;
    std::string assignment;
};

// Replaces each <, > and & with its XML entity so labels such as "B < 50" or "&&" can sit inside
// label elements, and copies every other character as it is.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

// Builds one template R0, R1, ... per reaction, each with a local int[0,9] n = 1, a single
// location "Ri.a" carrying the rate and a self-loop carrying the guard and assignment. The global
// declaration holds every variable the labels use.
std::string modelOf(const std::vector<Reaction>& reactions) {
    std::string m = "<nta><declaration>int[0,100] x = 1, y = 2, z = 3; int[0,100] c = 4, d = 5; "
                    "bool on = true, off = false; double r = 0.25; const int K = 7;</declaration>";
    std::string system = "system";
    for (std::size_t i = 0; i < reactions.size(); ++i) {
        const std::string name = "R" + std::to_string(i);
        m += "<template><name>" + name + "</name><declaration>int[0,9] n = 1;</declaration><location id=\"" + name +
             ".a\"><label kind=\"exponentialrate\">" + escaped(reactions[i].rate) + "</label></location><init ref=\"" +
             name + ".a\"/><transition><source ref=\"" + name + ".a\"/><target ref=\"" + name +
             ".a\"/><label kind=\"guard\">" + escaped(reactions[i].guard) + "</label><label kind=\"assignment\">" +
             escaped(reactions[i].assignment) + "</label></transition></template>";
        // The first name follows a space and each later one follows ", ", so two reactions give
        // "system R0, R1;".
        system += (i ? ", " : " ") + name;
    }
    return m + "<system>" + system + ";</system></nta>";
}

// Compares every field of two compiled programs: each instruction's op, a and b in order, then the
// result type, stack depth, reads, where, readsDeadlock and the whole shape. Sizes are checked
// with ASSERT_EQ before each index loop, so no loop reads past the shorter list. SCOPED_TRACE tags
// each failure with the label it came from.
void expectSame(const Program& shared, const Program& alone, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(shared.code.size(), alone.code.size());
    for (std::size_t i = 0; i < alone.code.size(); ++i) {
        EXPECT_EQ(shared.code[i].op, alone.code[i].op) << i;
        EXPECT_EQ(shared.code[i].a, alone.code[i].a) << i;
        EXPECT_EQ(shared.code[i].b, alone.code[i].b) << i;
    }
    EXPECT_EQ(shared.type, alone.type);
    EXPECT_EQ(shared.maxStack, alone.maxStack);
    EXPECT_EQ(shared.reads, alone.reads);
    EXPECT_EQ(shared.where, alone.where);
    EXPECT_EQ(shared.readsDeadlock, alone.readsDeadlock);
    const ProgramShape& s = shared.shape;
    const ProgramShape& a = alone.shape;
    EXPECT_EQ(s.kind, a.kind);
    ASSERT_EQ(s.conditions.size(), a.conditions.size());
    for (std::size_t i = 0; i < a.conditions.size(); ++i) {
        EXPECT_EQ(s.conditions[i].slot, a.conditions[i].slot);
        EXPECT_EQ(s.conditions[i].addend, a.conditions[i].addend);
        EXPECT_EQ(s.conditions[i].notEqual, a.conditions[i].notEqual);
        EXPECT_EQ(s.conditions[i].low, a.conditions[i].low);
        EXPECT_EQ(s.conditions[i].high, a.conditions[i].high);
    }
    EXPECT_EQ(s.onlyConditions, a.onlyConditions);
    EXPECT_EQ(s.integer, a.integer);
    EXPECT_EQ(s.real, a.real);
    EXPECT_EQ(s.slot, a.slot);
    EXPECT_EQ(s.addend, a.addend);
    EXPECT_EQ(s.coefficient, a.coefficient);
    ASSERT_EQ(s.factors.size(), a.factors.size());
    for (std::size_t i = 0; i < a.factors.size(); ++i) {
        EXPECT_EQ(s.factors[i].kind, a.factors[i].kind);
        EXPECT_EQ(s.factors[i].slot, a.factors[i].slot);
        EXPECT_EQ(s.factors[i].constant, a.factors[i].constant);
        EXPECT_EQ(s.factors[i].value, a.factors[i].value);
    }
}

TEST(SharedPrograms, EveryProgramIsTheOneItsLabelCompilesToAlone) {
    // A form with placeholders A and B, which `with` replaces by variable names. Its conditional
    // and the guard below repeat the same subexpressions, so the two labels share their tokens.
    const std::string product = "(A > 0 && B < 50 && B + (1) <= 100) ? 1.5 * 0.25 * A * (50 - B) : 0.0";
    const std::string test = "A > 0 && B < 50 && B + (1) <= 100";
    // Replaces each 'A' and then each 'B' character, so {"x", "y"} turns "A > 0 && B < 50" into "x
    // > 0 && y < 50". The loops end because no bound name contains A or B.
    auto with = [](std::string text, const std::string& a, const std::string& b) {
        for (std::size_t at; (at = text.find('A')) != std::string::npos;) text.replace(at, 1, a);
        for (std::size_t at; (at = text.find('B')) != std::string::npos;) text.replace(at, 1, b);
        return text;
    };
    std::vector<Reaction> reactions;
    // The form's variables: others, the same one twice, folded ones of
    // other values (c, d: nothing assigns them), a local, a constant.
    const std::vector<std::pair<std::string, std::string>> bindings = {
        {"x", "y"}, {"y", "z"}, {"z", "z"}, {"x", "c"}, {"x", "d"}, {"c", "y"}, {"n", "x"}, {"K", "y"}, {"y", "x"}};
    // Each binding gives one reaction of the same form, and all of them share one assignment
    // label.
    for (const auto& [a, b] : bindings)
        reactions.push_back({with(product, a, b), with(test, a, b), "x = x + (1), y = y - 1, z = (z + 1) % 100"});
    // Of the same tokens but for the doubles' values: another program.
    std::string other = product;
    // The ten characters "1.5 * 0.25" become "3.0 * 0.5": the tokens stay the same kinds, but the
    // double constants differ.
    other.replace(other.find("1.5 * 0.25"), 10, "3.0 * 0.5");
    // The pair {"y", "x"} also appears in the first list, so this form's labels meet a binding
    // already parsed with other constants.
    for (const auto& [a, b] : {std::pair<std::string, std::string>{"y", "x"}, {"z", "c"}, {"x", "x"}})
        reactions.push_back({with(other, a, b), with(test, a, b), "x = x + (1), y = y - 1, z = (z + 1) % 100"});
    // Pairs of labels of one form over the double r, the bools on and off, and the local n. Each
    // pair differs only in a constant or in which variable it reads.
    reactions.push_back({"r > 0.5 ? r : 0.25", "r > 0.5 && x > 1", "r = r * 0.5"});
    reactions.push_back({"r > 0.75 ? r : 0.125", "r > 0.75 && y > 1", "r = r * 0.5"});
    reactions.push_back({"on ? r * 2.0 : 0.5", "off || x > 1", "r = r * 0.5, on = !on"});
    reactions.push_back({"off ? r * 2.0 : 0.5", "on || y > 1", "r = r + 1.0, off = !off"});
    reactions.push_back({"r * 2.0", "n > 0 && x != 3", "x = 1"});
    reactions.push_back({"r * 2.0", "n > 0 && y != 3", "y = 1"});
    // The divisors y - y and x - x are compiled by both builds and compared like every other
    // label.
    reactions.push_back({"1.0 * x / (y - y)", "x / (x - x) > 0 || true", "n++"});

    const std::string text = modelOf(reactions);
    Source source("model.xml");
    source.assign(text.data(), text.size());
    // `written` copies the source's bytes, and readModelSyntax is given a pointer into that copy,
    // which lives until the end of the test.
    const std::string written(source.data(), source.size());
    std::unique_ptr<Document> document = parseStrict(source);
    const ModelSyntax syntax = readModelSyntax(*document, source, written.data());
    // Both builds start from one syntax, so any difference between them comes from sharing
    // programs across labels.
    const Model shared = buildModel(syntax);
    const Model alone = buildModelUnshared(syntax);

    // Equal counts keep the index loops below in range for both models.
    ASSERT_EQ(shared.processes.size(), alone.processes.size());
    ASSERT_EQ(shared.transitions.size(), alone.transitions.size());
    for (std::size_t p = 0; p < alone.processes.size(); ++p)
        for (std::size_t l = 0; l < alone.processes[p].locations.size(); ++l)
            expectSame(shared.processes[p].locations[l].rate, alone.processes[p].locations[l].rate,
                       "rate of " + alone.processes[p].name);
    // `of` names the owning process, so a failure says which reaction's guard or assignment
    // differed.
    for (std::size_t t = 0; t < alone.transitions.size(); ++t) {
        const std::string of = alone.processes[alone.transitions[t].process].name;
        expectSame(shared.transitions[t].guard, alone.transitions[t].guard, "guard of " + of);
        ASSERT_EQ(shared.transitions[t].assignments.size(), alone.transitions[t].assignments.size());
        for (std::size_t k = 0; k < alone.transitions[t].assignments.size(); ++k)
            expectSame(shared.transitions[t].assignments[k].value, alone.transitions[t].assignments[k].value,
                       "assignment of " + of);
    }
    // The model-wide stack depth must also match, as well as each program's own.
    EXPECT_EQ(shared.maxStack, alone.maxStack);
}

}  // namespace
}  // namespace quorvel::verify::test
