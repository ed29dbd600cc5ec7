/*
 * Checks that nearestKey, for a graph, node or edge, suggests a known key only when the given one
 * is close. A dropped, missing or swapped letter, another letter case, or a trailing blank still
 * gets a suggestion. A key three letters off, an editor's key, a key of another element, or
 * another one-letter key gets none.
 */
#include "check/known_keys.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvel::check {
namespace {

struct NearCase {
    const char* what;
    Holder holder;
    const char* key;
    const char* expected;  // null: no suggestion
};

std::ostream& operator<<(std::ostream& os, const NearCase& c) { return os << c.what; }

class NearestKeyTest : public ::testing::TestWithParam<NearCase> {};

TEST_P(NearestKeyTest, suggestsOnlyCloseKeys) {
    const NearCase& c = GetParam();
    EXPECT_EQ(test::text(nearestKey(c.holder, c.key)), test::text(c.expected)) << c.key;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NearestKeyTest,
    ::testing::Values(NearCase{"a dropped letter", Holder::Graph, "time scale factr", "time scale factor"},
                      NearCase{"letter case", Holder::Graph, "Seconds Per Point", "seconds per point"},
                      NearCase{"a missing s", Holder::Node, "level", "levels"},
                      NearCase{"swapped letters", Holder::Edge, "scenraio", "scenario"},
                      NearCase{"a trailing blank", Holder::Edge, "_REACTANT_ACT_E1 ", "_REACTANT_ACT_E1"},
                      NearCase{"upper-case k", Holder::Edge, "K", "k"},
                      NearCase{"another one-letter key", Holder::Edge, "x", nullptr},
                      NearCase{"an editor key", Holder::Node, "shared name", nullptr},
                      NearCase{"a key of another element", Holder::Node, "scenario", nullptr},
                      NearCase{"three letters off", Holder::Node, "lvl", nullptr}),
    test::rowName<NearCase>);

}  // namespace
}  // namespace quorvel::check
