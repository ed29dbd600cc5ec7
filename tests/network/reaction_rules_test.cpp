/*
 * Checks two exact-text matchers. scenarioOf maps a scenario text to a Scenario, and isProcessName
 * tells whether a name is one the converter gives its numbered processes.
 */
#include "network/reaction_rules.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

struct ScenarioCase {
    const char* text;
    Scenario scenario;
};

// Only the exact texts choose a scenario; the checker reports the others.
TEST(ScenarioOf, takesOnlyTheExactTexts) {
    for (ScenarioCase c : {ScenarioCase{"0", Scenario::Zero}, ScenarioCase{"1", Scenario::One},
                           ScenarioCase{"2", Scenario::Two}, ScenarioCase{" 1", Scenario::Unknown},
                           ScenarioCase{"02", Scenario::Unknown}, ScenarioCase{"3", Scenario::Unknown},
                           ScenarioCase{"", Scenario::Unknown}})
        EXPECT_EQ(scenarioOf(c.text), c.scenario) << '"' << c.text << '"';
}

struct ProcessNameCase {
    const char* name;
    std::size_t processes;
    bool process;
};

// A reactant named like a process is defined twice; only the names the
// converter writes count.
TEST(IsProcessName, takesOnlyTheNamesOfTheNumberedProcesses) {
    // A name counts only as "Reaction" followed by k, with 1 <= k <= processes and no leading
    // zeros. Case matters, and a digit run too long for any process count is refused.
    for (ProcessNameCase c : {ProcessNameCase{"Reaction1", 1, true}, ProcessNameCase{"Reaction12", 12, true},
                              ProcessNameCase{"Reaction2", 1, false}, ProcessNameCase{"Reaction0", 5, false},
                              ProcessNameCase{"Reaction01", 5, false}, ProcessNameCase{"Reaction", 5, false},
                              ProcessNameCase{"Reaction1a", 5, false}, ProcessNameCase{"reaction1", 5, false},
                              ProcessNameCase{"Reaction99999999999999999999", 5, false}})
        EXPECT_EQ(isProcessName(c.name, c.processes), c.process) << c.name << " of " << c.processes;
    // processName(n) must round-trip for the last process, including where the digit count grows,
    // and the next number must fall outside the count.
    for (std::size_t n : {1u, 9u, 10u, 123u}) {
        EXPECT_TRUE(isProcessName(processName(n), n)) << n;
        EXPECT_FALSE(isProcessName(processName(n + 1), n)) << n;
    }
}

}  // namespace
}  // namespace quorvel::test
