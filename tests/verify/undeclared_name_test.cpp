// The name suggested for one that is not declared: a difference of case,
// or an edit or two for longer names, and nothing for a name too far from
// every declared one to be a slip; and the name the converter made of a
// node label that the text around the name spells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "verify/model/undeclared_name.h"

namespace quorvel::verify::test {
namespace {

TEST(NearestName, CaseAndSmallEdits) {
    Scope globals = builtinScope();
    Symbol variable;
    variable.kind = Symbol::Kind::Variable;
    for (const char* name : {"ERK", "ERK2", "MEK", "Ras_GTP", "p38", "PIP3", "PTEN", "MAXERK", "c_Fos"})
        globals.add(name, variable);
    Symbol location;
    location.kind = Symbol::Kind::Location;
    globals.add("idle", location);
    Scope local(&globals);
    local.add("count", variable);

    struct Case {
        const char* name;
        const char* expected;  // empty: no suggestion
    };
    const std::vector<Case> cases = {
        {"Erk", "ERK"},          // case alone, even for a short name
        {"erk2", "ERK2"},        // case beats the one edit to ERK
        {"ERK3", "ERK"},         // one edit: ERK and ERK2 both, the first in byte order
        {"RasGTP", "Ras_GTP"},   // a deleted byte
        {"Ras_GPT", "Ras_GTP"},  // two neighbours swapped
        {"PIP2", "PIP3"},
        {"MAXERC", "MAXERK"},
        {"int32_max", "INT32_MAX"},  // built-in constants are names too
        {"cont", "count"},           // the local scope, then the global one
        {"MK", ""},                  // short: an edit makes another name
        {"p39", ""},
        {"Idle", ""},                // a location is no value
        {"PTENXY", ""},              // two edits on a short name
        {"Phosphatase", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(nearestName(c.name, local), c.expected) << c.name;
}

TEST(UndeclaredMessage, NodeLabelAroundTheName) {
    Scope globals = builtinScope();
    Symbol variable;
    variable.kind = Symbol::Kind::Variable;
    for (const char* name : {"c_Fos", "Ras_GTP", "PI3K_Akt", "NF_kB_p65", "Fos", "ERK"}) globals.add(name, variable);
    Symbol constant;
    constant.kind = Symbol::Kind::Constant;
    globals.add("k_on", constant);

    struct Case {
        const char* text;
        const char* name;  // its first occurrence in the text is the one looked up
        const char* says;  // a part of the message
        bool label;        // whether it names a node label
    };
    const std::vector<Case> cases = {
        {"c-Fos > 0", "c", "c-Fos reads as c - Fos; the variable that quorvel made of the node label c-Fos is c_Fos",
         true},
        {"(Ras-GTP>0)", "GTP",
         "Ras-GTP reads as Ras - GTP; the variable that quorvel made of the node label Ras-GTP is Ras_GTP", true},
        {"PI3K/Akt >= 2", "PI3K", "the node label PI3K/Akt is PI3K_Akt", true},
        {"NF-kB-p65 > 0 && ERK > 1", "kB", "the node label NF-kB-p65 is NF_kB_p65", true},
        {"x + k-on", "on", "the constant that quorvel made of the node label k-on is k_on", true},
        // Not a label: the name alone, a name cut in two, white space.
        {"Erk > 0", "Erk", "\"Erk\" is not declared (did you mean ERK?)", false},
        {"xc-Fos > 0", "xc", "\"xc\" is not declared", false},
        {"c - Fos", "c", "\"c\" is not declared", false},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string message = undeclaredMessage(c.name, globals, text, text.find(c.name));
        EXPECT_NE(message.find(c.says), std::string::npos) << c.text << ": " << message;
        EXPECT_EQ(message.find("node label") != std::string::npos, c.label) << c.text << ": " << message;
    }
}

}  // namespace
}  // namespace quorvel::verify::test
