// The name suggested for one that is not declared: a difference of case,
// or an edit or two for longer names, and nothing for a name too far from
// every declared one to be a slip.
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

}  // namespace
}  // namespace quorvel::verify::test
