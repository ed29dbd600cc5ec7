// The exact engine against brute force: every valuation of the assigned
// variables in their declared ranges, the reachable ones found by a
// fixpoint over that whole space (no packing, no hash set, no range
// analysis, no search order), and each query decided over them. Every
// witness the engine gives is replayed step by step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "verify/model/evaluator.h"
#include "verify/answer/query_reader.h"
#include "verify/exact/reachability.h"
#include "verify_support.h"

namespace quorvel::verify::test {
namespace {

// Builds a transition element, leaving out a guard or assignment label that is empty. Texts go in
// verbatim, so callers must escape < > & themselves.
std::string transition(const std::string& from, const std::string& to, const std::string& guard,
                       const std::string& assignment) {
    std::string t = "<transition><source ref=\"" + from + "\"/><target ref=\"" + to + "\"/>";
    if (!guard.empty()) t += "<label kind=\"guard\">" + guard + "</label>";
    if (!assignment.empty()) t += "<label kind=\"assignment\">" + assignment + "</label>";
    return t + "</transition>";
}

// Location ids are the template name plus the location name, which is why transitions refer to
// them as name+location, e.g. "Ta".
std::string templ(const std::string& name, const std::string& declaration, const std::vector<std::string>& locations,
                  const std::vector<std::string>& transitions) {
    std::string t = "<template><name>" + name + "</name>";
    if (!declaration.empty()) t += "<declaration>" + declaration + "</declaration>";
    for (const std::string& l : locations) t += "<location id=\"" + name + l + "\"><name>" + l + "</name></location>";
    // The first location listed becomes the initial one, so locations must not be empty.
    t += "<init ref=\"" + name + locations.front() + "\"/>";
    for (const std::string& tr : transitions) t += tr;
    return t + "</template>";
}

std::string nta(const std::string& declaration, const std::vector<std::string>& templates, const std::string& system) {
    std::string m = "<nta><declaration>" + declaration + "</declaration>";
    for (const std::string& t : templates) m += t;
    return m + "<system>" + system + "</system></nta>";
}

// One model text plus its queries. name is also the source of the generated test name.
struct EngineCase {
    const char* name;
    std::string model;
    // Each query with its expected answer ('y' satisfied, 'n' not), or '?'
    // where the brute force alone decides.
    std::vector<std::pair<std::string, char>> queries;
};

std::ostream& operator<<(std::ostream& os, const EngineCase& c) { return os << c.name; }

// Tables rows are tiny on purpose, so that BruteForce can enumerate every valuation of their
// assigned variables.
const std::vector<EngineCase> engineCases = {
    {"counter",
     nta("int[0,5] x = 0;", {templ("T", "", {"a"}, {transition("Ta", "Ta", "x &lt; 5", "x++")})}, "system T;"),
     {{"E<> x == 5", 'y'}, {"E<> x == 4 && deadlock", 'n'}, {"A[] x <= 5", 'y'}, {"A[] x < 5", 'n'},
      {"E<> deadlock", 'y'}, {"A[] not deadlock", 'n'}, {"E[] x == 0", 'y'}, {"A<> x == 5", 'n'}}},
    {"locations and a flag",
     nta("int[0,3] n = 0; bool done = false;",
         {templ("P", "", {"idle", "busy", "stop"},
                {transition("Pidle", "Pbusy", "n &lt; 3", "n++"), transition("Pbusy", "Pidle", "", ""),
                 transition("Pbusy", "Pstop", "n == 3", "done = true")}),
          templ("Q", "", {"w"}, {transition("Qw", "Qw", "n &gt; 0 &amp;&amp; !done", "n--")})},
         "system P, Q;"),
     {{"E<> P.stop", 'y'}, {"E<> P.stop && n < 3", 'n'}, {"A[] (P.stop imply done)", 'y'}, {"A[] not P.stop", 'n'},
      {"E<> deadlock", 'y'}, {"A[] n <= 3", 'y'}, {"E<> P.busy && n == 0", 'y'}, {"A<> P.idle", 'y'}}},
    {"instances with locals",
     nta("int[0,4] g = 0; int[0,9] c = 7;",
         {templ("T", "int[0,2] c = 0;", {"a"}, {transition("Ta", "Ta", "c &lt; 2 &amp;&amp; g &lt; 3", "c++, g++")})},
         "P1 = T(); P2 = T(); system P1, P2;"),
     {{"E<> P1.c == 2 && P2.c == 1", 'y'}, {"E<> g == 4", 'n'}, {"A[] g == P1.c + P2.c", 'y'}, {"A[] g < 3", 'n'},
      {"A[] c == 7", 'y'}, {"E<> P1.c == 2 && P2.c == 2", 'n'}}},
    {"assignments in order, constants, int division",
     nta("int[0,20] x = 1; int[0,5] y = 2; const int K = 3; int z = 7;",
         {templ("T", "", {"a", "b"},
                {transition("Ta", "Ta", "x + y &lt;= 20", "x = x + y, y = x % 4 + 1"),
                 transition("Ta", "Tb", "x &gt;= 4", "x = x / 2 - 1"),
                 transition("Tb", "Ta", "x + K &lt;= 20 &amp;&amp; (y &gt; 2 ? x &gt; 1 : true)", "x += K, y = z - 5 - (x &gt; 10)")})},
         "system T;"),
     {{"E<> x == 13", '?'}, {"E<> x == 0", '?'}, {"A[] y >= 1", '?'}, {"A[] T.a || x < 10", '?'}, {"E<> T.b && y == 4", '?'},
      {"E<> deadlock", '?'}}},
    {"two reactions as the converter writes them",
     nta("int[0,2147483647] A=2, B=0, E=1;",
         {templ("Reaction1", "", {"fire"},
                {transition("Reaction1fire", "Reaction1fire",
                            "E &gt; 0 &amp;&amp; B &lt; 3 &amp;&amp; B + (1) &gt;= 0 &amp;&amp; B + (1) &lt;= 3", "B = B + (1)")}),
          templ("Reaction2", "", {"fire"},
                {transition("Reaction2fire", "Reaction2fire",
                            "B &gt; 0 &amp;&amp; A &gt; 0 &amp;&amp; A + (-1) &gt;= 0 &amp;&amp; A + (-1) &lt;= 3", "A = A + (-1)")})},
         "system Reaction1, Reaction2;"),
     {{"E<> A == 0 && B == 3", 'y'}, {"E<> A == 0 && B == 0", 'n'}, {"A[] A + B >= 1", 'y'}, {"A[] A > 0", 'n'},
      {"E<> deadlock", 'y'}, {"A[] A <= 2", 'y'}}},
    {"a guard of six bounds, and constant updates",
     nta("int[0,1] a = 0, b = 0, c = 0, d = 0, e = 0; int[0,3] n = 0;",
         {templ("T", "", {"x"},
                {transition("Tx", "Tx", "a == 0", "a = 1"), transition("Tx", "Tx", "a &gt; 0 &amp;&amp; b == 0", "b = 1"),
                 transition("Tx", "Tx", "b &gt; 0", "c = 1, d = 1"), transition("Tx", "Tx", "d &gt; 0 &amp;&amp; e == 0", "e = 1, a = 0"),
                 transition("Tx", "Tx",
                            "a &gt; 0 &amp;&amp; b &gt; 0 &amp;&amp; c &gt; 0 &amp;&amp; d &gt; 0 &amp;&amp; e &gt; 0 &amp;&amp; n &lt; 3",
                            "n++")})},
         "system T;"),
     {{"E<> n == 3", 'y'}, {"E<> n == 1 && e == 0", 'n'}, {"A[] (n > 0 imply e == 1)", 'y'}, {"E<> a == 0 && n == 2", 'n'},
      {"A[] n < 3", 'n'}, {"E<> deadlock", '?'}}},
};

// The reachable valuations over the whole product of declared ranges.
class BruteForce {
public:
    // Marks every valuation reachable from the initial state by sweeping the whole product space
    // until a full sweep adds nothing new.
    explicit BruteForce(const Model& model) : model_(model), evaluator_(model), initial_(initialState(model)) {
        for (const Variable& v : model.variables)
            if (v.kind != VariableKind::Double && v.assigned) free_.push_back(v);
        std::size_t size = 1;
        // The space size is the product of range widths: for int[0,5] and int[0,3], that is 6 × 4
        // = 24 entries.
        for (const Variable& v : free_) size *= static_cast<std::size_t>(v.high - v.low + 1);
        reached_.assign(size, false);
        reached_[index(initial_.ints)] = true;
        // A sweep may reach a state at a lower index than the one it came from, so sweeps repeat
        // until one changes nothing.
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t i = 0; i < size; ++i) {
                if (!reached_[i]) continue;
                for (const std::vector<std::int32_t>& next : successors(valuation(i))) {
                    std::size_t j = index(next);
                    // This marks j reached and records that the sweep changed something, in one
                    // step.
                    if (!reached_[j]) reached_[j] = changed = true;
                }
            }
        }
    }

    // E[] and A<> are decided by evaluating the formula at the initial state only, matching
    // engine.holdsInitially below. E<> needs the formula to hold in some reached state; A[] needs
    // it to hold in all of them.
    bool decide(const Query& q) {
        if (q.kind == QueryKind::ExistsGlobally || q.kind == QueryKind::Inevitable) return holds(q.formula, initial_.ints);
        bool any = false, all = true;
        for (std::size_t i = 0; i < reached_.size(); ++i) {
            if (!reached_[i]) continue;
            bool h = holds(q.formula, valuation(i));
            any = any || h;
            all = all && h;
        }
        // Any kind other than Reachable takes the all-states answer.
        return q.kind == QueryKind::Reachable ? any : all;
    }

    // Yields one successor per transition whose process sits at its source location and whose
    // guard holds. Assignments run in order on the same state, so in "x = x + y, y = x % 4 + 1"
    // the second assignment sees the new x.
    std::vector<std::vector<std::int32_t>> successors(const std::vector<std::int32_t>& ints) {
        std::vector<std::vector<std::int32_t>> out;
        for (const Transition& t : model_.transitions) {
            const Process& p = model_.processes[t.process];
            if (ints[model_.variables[p.locationVariable].slot] != static_cast<std::int32_t>(t.source)) continue;
            // Starts from the initial state so that parts other than ints are set, then overwrites
            // the ints.
            State s = initial_;
            s.ints = ints;
            if (!evaluator_.holds(t.guard, s)) continue;
            for (const Assignment& a : t.assignments) s.ints[model_.variables[a.variable].slot] = static_cast<std::int32_t>(evaluator_.integer(a.value, s));
            // The location moves after the assignments, so they are evaluated with the process
            // still at its source.
            s.ints[model_.variables[p.locationVariable].slot] = static_cast<std::int32_t>(t.target);
            out.push_back(s.ints);
        }
        return out;
    }

    // Sets the evaluator's deadlock flag from this valuation's successors first, so "deadlock" in
    // a formula refers to the state being tested.
    bool holds(const Program& formula, const std::vector<std::int32_t>& ints) {
        evaluator_.setDeadlocked(successors(ints).empty());
        State s = initial_;
        s.ints = ints;
        return evaluator_.holds(formula, s);
    }

private:
    // Mixed-radix index, with the first free variable most significant. For widths 6 and 4 and
    // values 2 and 3 (low 0), the index is 2 × 4 + 3 = 11.
    std::size_t index(const std::vector<std::int32_t>& ints) const {
        std::size_t i = 0;
        for (const Variable& v : free_) i = i * static_cast<std::size_t>(v.high - v.low + 1) + static_cast<std::size_t>(ints[v.slot] - v.low);
        return i;
    }
    // Inverse of index, peeling digits from the last variable: for 11 with widths 6 and 4, 11 % 4
    // = 3, then 2 % 6 = 2.
    std::vector<std::int32_t> valuation(std::size_t i) const {
        std::vector<std::int32_t> ints = initial_.ints;
        for (std::size_t k = free_.size(); k-- > 0;) {
            std::size_t n = static_cast<std::size_t>(free_[k].high - free_[k].low + 1);
            ints[free_[k].slot] = free_[k].low + static_cast<std::int32_t>(i % n);
            i /= n;
        }
        return ints;
    }

    const Model& model_;
    Evaluator evaluator_;
    State initial_;
    std::vector<Variable> free_;
    std::vector<bool> reached_;
};

// Declared ranges as wide as the converter's would make the brute force's
// space too large: narrow them to what the guards allow, by hand.
std::string narrowed(std::string model) {
    // 17 is the length of the matched text; every occurrence is replaced by int[0,3].
    for (std::size_t at; (at = model.find("int[0,2147483647]")) != std::string::npos;) model.replace(at, 17, "int[0,3]");
    return model;
}

class EngineCaseTest : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EngineCaseTest, AgreesWithBruteForceAndWitnessesReplay) {
    const EngineCase& c = GetParam();
    auto loaded = loadModel(c.model);
    // The brute force runs on the narrowed copy, while the engine gets the model as written.
    // Queries are read separately against each model, because a query is tied to the model it was
    // read for.
    auto small = loadModel(narrowed(c.model));
    BruteForce brute(small->model);
    Reachability engine(loaded->model);
    Evaluator evaluator(loaded->model);

    std::string text;
    for (const auto& q : c.queries) text += q.first + "\n";
    Source source("model.q");
    source.assign(text.data(), text.size());
    std::vector<Query> queries = readQueries(source, loaded->model);
    Source smallSource("model.q");
    smallSource.assign(text.data(), text.size());
    std::vector<Query> smallQueries = readQueries(smallSource, small->model);
    ASSERT_EQ(queries.size(), c.queries.size());

    for (std::size_t i = 0; i < queries.size(); ++i) {
        const Query& q = queries[i];
        SCOPED_TRACE(q.text);
        // The brute force is the reference answer; a table letter other than '?' also checks the
        // brute force itself.
        bool expected = brute.decide(smallQueries[i]);
        if (c.queries[i].second != '?') {
            EXPECT_EQ(expected, c.queries[i].second == 'y') << "the table or the brute force is wrong";
        }
        bool answer;
        if (q.kind == QueryKind::Reachable || q.kind == QueryKind::Invariant) {
            // The budget of 1000000 states must be enough to decide the query, which the next
            // assertion checks. For an invariant the answer is the negation of found, so a found
            // state is one that breaks it.
            SearchResult r = engine.search(q.formula, q.kind == QueryKind::Invariant, 1000000, true);
            ASSERT_TRUE(r.found || r.exhausted);
            // Without a witness the queue gives its states back: the same
            // search all the same.
            SearchResult plain = engine.search(q.formula, q.kind == QueryKind::Invariant, 1000000, false);
            // Searching with and without a witness must find the same result after the same number
            // of states.
            EXPECT_EQ(plain.found, r.found);
            EXPECT_EQ(plain.states, r.states);
            answer = q.kind == QueryKind::Reachable ? r.found : !r.found;
            if (r.found) {
                // The witness: a path of enabled transitions from the
                // initial state, each step's values its assignments' result.
                ASSERT_FALSE(r.witness.empty());
                // Replays the witness from the initial state: each step's transition must start at
                // the process's current location, its guard must hold, and applying its
                // assignments and target must give exactly the recorded state.
                State s = initialState(loaded->model);
                EXPECT_EQ(r.witness.front().state, s);
                for (std::size_t k = 1; k < r.witness.size(); ++k) {
                    const Transition& t = loaded->model.transitions[static_cast<std::size_t>(r.witness[k].transition)];
                    const Process& p = loaded->model.processes[t.process];
                    std::uint32_t at = loaded->model.variables[p.locationVariable].slot;
                    ASSERT_EQ(s.ints[at], static_cast<std::int32_t>(t.source)) << "step " << k;
                    ASSERT_TRUE(evaluator.holds(t.guard, s)) << "step " << k;
                    for (const Assignment& a : t.assignments)
                        s.ints[loaded->model.variables[a.variable].slot] = static_cast<std::int32_t>(evaluator.integer(a.value, s));
                    s.ints[at] = static_cast<std::int32_t>(t.target);
                    ASSERT_EQ(r.witness[k].state, s) << "step " << k;
                }
                // The narrowed model has the same slots, and the path stays within its ranges.
                EXPECT_EQ(brute.holds(smallQueries[i].formula, s.ints), q.kind == QueryKind::Reachable);
            }
        } else {
            // E[] and A<> are answered from the initial state alone, as BruteForce::decide does.
            answer = engine.holdsInitially(q.formula);
        }
        EXPECT_EQ(answer, expected);
    }
}

// Test names keep only letters, so "two reactions as the converter writes them" becomes
// "tworeactionsastheconverterwritesthem".
INSTANTIATE_TEST_SUITE_P(Models, EngineCaseTest, ::testing::ValuesIn(engineCases),
                         [](const ::testing::TestParamInfo<EngineCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) name += *p;
                             return name;
                         });

// States of 20, 40, 60 and 80 bits, which the search keeps in a bitmap, a
// compact table and a table of whole states: k counters of eleven values
// each, in steps of 100000 within int[0,1000000], so 11^k states, all
// reachable, the farthest 10k steps away.
TEST(EngineStateWidths, EveryWidthFindsTheSameStatesAndShortestPaths) {
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(std::to_string(k) + " counters");
        std::string declaration, templates, system = "system ", all, some;
        std::vector<std::string> tmpl;
        for (int i = 1; i <= k; ++i) {
            std::string x = "x" + std::to_string(i), t = "T" + std::to_string(i);
            declaration += "int[0,1000000] " + x + " = 0; ";
            // Each counter steps by 100000 while at most 900000, so it takes the values 0, 100000,
            // …, 1000000: eleven in all.
            tmpl.push_back(templ(t, "", {"a"}, {transition(t + "a", t + "a", x + " &lt;= 900000", x + " += 100000")}));
            system += (i > 1 ? ", " : "") + t;
            all += std::string(i > 1 ? " && " : "") + x + " == 1000000";
            // x1 == 550000 lies between two steps, so that query is never reachable.
            some += std::string(i > 1 ? " && " : "") + x + " == " + (i == 1 ? "550000" : "0");
        }
        auto loaded = loadModel(nta(declaration, tmpl, system + ";"));
        Reachability engine(loaded->model);
        // Each counter adds 20 bits, giving the 20 to 80 bit widths named above.
        EXPECT_EQ(engine.stateBits(), 20u * static_cast<unsigned>(k));
        std::size_t states = 1;
        // 11^k states, e.g. 121 for k = 2.
        for (int i = 0; i < k; ++i) states *= 11;
        Source source("model.q");
        std::string text = "A[] x1 >= 0\nE<> " + all + "\nE<> " + some + "\n";
        source.assign(text.data(), text.size());
        std::vector<Query> queries = readQueries(source, loaded->model);
        for (bool witness : {false, true}) {
            // x1 >= 0 holds everywhere, so the invariant search visits every state and exhausts
            // without finding a violation.
            SearchResult every = engine.search(queries[0].formula, true, 10000000, witness);
            EXPECT_TRUE(every.exhausted && !every.found);
            EXPECT_EQ(every.states, states);
            // With every counter at 1000000, the target is the farthest state and the last one
            // found, so the count equals the whole space.
            SearchResult far = engine.search(queries[1].formula, false, 10000000, witness);
            EXPECT_TRUE(far.found);
            // The farthest state is the last one found.
            EXPECT_EQ(far.states, states);
            if (witness) {
                // A witness holds the initial state plus ten steps per counter: 21 entries for k =
                // 2.
                EXPECT_EQ(far.witness.size(), static_cast<std::size_t>(10 * k + 1));
            }
            SearchResult none = engine.search(queries[2].formula, false, 10000000, witness);
            EXPECT_TRUE(none.exhausted && !none.found);
            // The budget ends the search undecided, with exactly that many states.
            SearchResult cut = engine.search(queries[0].formula, true, states - 1, witness);
            EXPECT_FALSE(cut.exhausted || cut.found);
            EXPECT_EQ(cut.states, states - 1);
        }
    }
}

}  // namespace
}  // namespace quorvel::verify::test
