// The exact engine's two loops held to each other: on models where the
// packed loop applies, it and the general loop must store the same
// states, stop for the same reason at the same state and give the same
// witness, for goals found, never found, budgets that run out at every
// size (each a different state to stop at, so the whole search order is
// compared) and an evaluation error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "base/source.h"
#include "verify/answer/query_reader.h"
#include "verify/exact/reachability.h"
#include "loop_agreement.h"
#include "verify_support.h"

namespace quorvel::verify::test {
namespace {

struct LoopCase {
    const char* name;
    std::string model;
    // Each E<> or A[] query with how its search ends: 'f' found, 'e'
    // exhausted, '!' an evaluation error.
    std::vector<std::pair<std::string, char>> queries;
};

std::ostream& operator<<(std::ostream& os, const LoopCase& c) { return os << c.name; }

std::string counters(int k) {
    std::string declaration;
    std::vector<std::string> templates;
    std::string system = "system ";
    for (int i = 1; i <= k; ++i) {
        std::string x = "x" + std::to_string(i), t = "T" + std::to_string(i);
        declaration += "int[0,1000000] " + x + " = 0; ";
        templates.push_back(templ(t, "", {"a"}, {transition(t + "a", t + "a", x + " &lt;= 900000", x + " += 100000")}));
        system += (i > 1 ? ", " : "") + t;
    }
    return nta(declaration, templates, system + ";");
}

const std::vector<LoopCase> loopCases = {
    {"one counter",
     nta("int[0,5] x = 0;", {templ("T", "", {"a"}, {transition("Ta", "Ta", "x &lt; 5", "x++")})}, "system T;"),
     {{"E<> x == 5", 'f'}, {"E<> x == 6", 'e'}, {"A[] x < 5", 'f'}, {"A[] x <= 5", 'e'}}},
    // Goals reached at the same depth by several states: which is first
    // is the successors' order.
    {"two counters and a reset",
     nta("int[0,3] x = 0, y = 0;",
         {templ("T", "", {"a"}, {transition("Ta", "Ta", "x &lt; 3", "x++"), transition("Ta", "Ta", "y &lt; 3", "y++")}),
          templ("U", "", {"a"}, {transition("Ua", "Ua", "x == 3 &amp;&amp; y &gt; 0", "x = 0, y = y - 1")})},
         "system T, U;"),
     {{"E<> x + y == 3", 'f'}, {"E<> x == 2 && y == 2", 'f'}, {"E<> x == 0 && y == 2", 'f'}, {"A[] x + y <= 6", 'e'}}},
    {"moving processes, a step without guard or assignment",
     nta("int[0,3] n = 0; bool done = false;",
         {templ("P", "", {"idle", "busy", "stop"},
                {transition("Pidle", "Pbusy", "n &lt; 3", "n++"), transition("Pbusy", "Pidle", "", ""),
                 transition("Pbusy", "Pstop", "n == 3", "done = true")}),
          templ("Q", "", {"w"}, {transition("Qw", "Qw", "n &gt; 0 &amp;&amp; done == false", "n--")})},
         "system P, Q;"),
     {{"E<> P.stop", 'f'}, {"E<> P.stop && n < 3", 'e'}, {"A[] (P.stop imply done)", 'e'}, {"E<> P.busy && n == 0", 'f'},
      {"A[] not P.stop", 'f'}}},
    {"a guard of six bounds, and constant updates",
     nta("int[0,1] a = 0, b = 0, c = 0, d = 0, e = 0; int[0,3] n = 0; int[0,2] m = 0;",
         {templ("T", "", {"x"},
                {transition("Tx", "Tx", "a == 0", "a = 1"), transition("Tx", "Tx", "a &gt; 0 &amp;&amp; b == 0", "b = 1"),
                 transition("Tx", "Tx", "b &gt; 0", "c = 1, d = 1"), transition("Tx", "Tx", "d &gt; 0 &amp;&amp; e == 0", "e = 1, a = 0"),
                 transition("Tx", "Tx",
                            "a &gt; 0 &amp;&amp; b &gt; 0 &amp;&amp; c &gt; 0 &amp;&amp; d &gt; 0 &amp;&amp; e &gt; 0 &amp;&amp; n &lt; 3",
                            "n++")}),
          templ("U", "", {"a"}, {transition("Ua", "Ua", "m &lt; 2", "m++")})},
         "system T, U;"),
     {{"E<> n == 3", 'f'}, {"E<> n == 1 && e == 0", 'e'}, {"A[] (n > 0 imply e == 1)", 'e'}}},
    // 60 bits: the packed word beyond the four lanes of 32 bits.
    {"three wide counters", counters(3),
     {{"E<> x1 == 1000000 && x2 == 1000000 && x3 == 1000000", 'f'}, {"E<> x1 == 550000", 'e'},
      {"E<> x1 + x2 == 300000 && x3 == 100000", 'f'}}},
    // Constants and a variable nothing assigns folded into the guards, one
    // of them to false; an update the guard does not keep in its field.
    {"folded constants and an unproven update",
     nta("const int N = 3; int[0,9] K = 2; int[0,9] x = 0, y = 0; int[0,2] m = 0;",
         {templ("T", "", {"a"},
                {transition("Ta", "Ta", "x &lt; N &amp;&amp; K &gt; 1", "x++, y = y + 2"),
                 transition("Ta", "Ta", "K &gt; 5 &amp;&amp; x &gt; 0", "x = 0"), transition("Ta", "Ta", "x == N", "y = 0, x = 0")}),
          templ("U", "", {"a"}, {transition("Ua", "Ua", "m &lt; 2 &amp;&amp; K == 2", "m++")})},
         "system T, U;"),
     {{"E<> y == 6", 'f'}, {"E<> y == 1", 'e'}, {"A[] x < N", 'f'}}},
    {"an update beyond its range stops both loops alike",
     nta("int[0,2] x = 0; int[0,3] y = 0;",
         {templ("T", "", {"a"}, {transition("Ta", "Ta", "y &lt; 3", "y++, x = x + 1")})}, "system T;"),
     {{"E<> y == 3", '!'}, {"E<> y == 1", 'f'}}},
};

char outcome(Reachability& engine, const Query& q) {
    try {
        SearchResult r = engine.search(q.formula, q.kind == QueryKind::Invariant, 10000000, false, SearchLoop::General);
        return r.found ? 'f' : r.exhausted ? 'e' : '?';
    } catch (const Failure&) {
        return '!';
    }
}

class LoopAgreementTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopAgreementTest, BothLoopsStoreStopAndWitnessAlike) {
    const LoopCase& c = GetParam();
    auto loaded = loadModel(c.model);
    const Model& model = loaded->model;
    Reachability engine(model);
    std::string text;
    for (const auto& q : c.queries) text += q.first + "\n";
    Source source("model.q");
    source.assign(text.data(), text.size());
    std::vector<Query> queries = readQueries(source, model);
    ASSERT_EQ(queries.size(), c.queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const Query& q = queries[i];
        SCOPED_TRACE(q.text);
        bool negate = q.kind == QueryKind::Invariant;
        // Else the general loop would be compared with itself.
        ASSERT_TRUE(engine.packedLoop(q.formula)) << "the packed loop does not apply";
        ASSERT_EQ(outcome(engine, q), c.queries[i].second) << "the table is wrong";
        for (bool witness : {false, true}) {
            SCOPED_TRACE(witness ? "with a witness" : "without a witness");
            EXPECT_EQ(loopDifference(model, engine, q.formula, negate, 10000000, witness), "");
            if (c.queries[i].second == '!') continue;
            // Every budget below what the search needs up to 200 states,
            // then every 37th: each stops at the next state in the order.
            std::size_t needed = engine.search(q.formula, negate, 10000000, false, SearchLoop::General).states;
            for (std::size_t budget = 1; budget < needed; budget += budget < 200 ? 1 : 37) {
                std::string difference = loopDifference(model, engine, q.formula, negate, budget, witness);
                ASSERT_EQ(difference, "") << "with a budget of " << budget << " states";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, LoopAgreementTest, ::testing::ValuesIn(loopCases),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) name += *p;
                             return name;
                         });

}  // namespace
}  // namespace quorvel::verify::test
