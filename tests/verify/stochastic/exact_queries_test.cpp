// sup, inf, bounds and leads-to as quorvel-verify answers them, against a
// brute force over the test's own search of the reachable states; and
// Wald's test deciding rightly where the exact probability lies outside
// its indifference region.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "apps/quorvel-verify/run.h"
#include "network_models.h"
#include "state_graph.h"
#include "uniformization.h"

namespace quorvel::test {
namespace {

using Values = std::map<std::string, int>;

// quorvel-verify on the model and the one query, its standard output.
std::string answer(const std::string& model, const std::string& query, const std::vector<std::string>& options = {}) {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array and
    // not a string literal; each call gets a fresh folder, so calls never read each other's files.
    char dir[] = "/tmp/quorvel-exact-XXXXXX";
    // This text contains none of the phrases the tests search for, so a missing folder makes the
    // expectations fail with this text in the message instead of aborting the run.
    if (!mkdtemp(dir)) return "no temporary folder";
    const std::string modelPath = std::string(dir) + "/model.xml", queryPath = std::string(dir) + "/model.q";
    // The unnamed ofstream is destroyed at the end of the statement, which flushes and closes the
    // file before runVerify opens it.
    std::ofstream(modelPath) << model;
    std::ofstream(queryPath) << query << '\n';
    std::vector<std::string> args{"quorvel-verify", modelPath, queryPath};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // The char pointers point into the strings in args, so args must stay alive and unchanged
    // until runVerify returns.
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    // The output goes to in-memory streams, so the answer can be searched as a string and nothing
    // is printed.
    const int status = runVerify(static_cast<int>(argv.size()), argv.data(), out, err);
    std::remove(modelPath.c_str());
    std::remove(queryPath.c_str());
    rmdir(dir);
    // Standard output, standard error and the exit status are joined, so one find sees a verdict
    // or a message from either stream, and a failing expectation shows the status.
    return out.str() + err.str() + "status " + std::to_string(status);
}

// The sup, inf and leads-to tests build their brute force from networkModel of these lists and
// give quorvel-verify convertNetwork's text of the same lists; the sequential test uses only the
// text.
const std::vector<Species> species = {{"A", 3, 4}, {"B", 0, 3}, {"C", 1, 4}};
const std::vector<Reaction> reactions = {{"1", "A", "", "B", 6.0, 1}, {"1", "C", "", "B", 4.0, -1},
                                         {"0", "B", "", "C", 0.5, 2}, {"0", "A", "", "A", 0.3, -1},
                                         {"0", "C", "", "C", 0.4, -1}};

// A case is a query, the state filter from its braces (or none), and the expression whose extreme
// is sought; word picks the maximum or the minimum.
struct BoundCase {
    std::string query;  // as written
    std::string word;   // sup, inf
    std::function<bool(Values&)> condition;
    std::function<int(Values&)> value;
};

TEST(ExactQueries, SupAndInfAreTheExtremesOverTheReachableStates) {
    auto loaded = networkModel(species, reactions);
    const verify::Model& model = loaded->model;
    const std::string text = convertNetwork(networkText(species, reactions));
    const StateGraph graph = buildStateGraph(model);
    // Turns a state's int vector into named values by looking up each variable's slot, so the
    // lambdas in the cases can read A, B and C by name.
    auto values = [&](const std::vector<std::int32_t>& ints) {
        Values v;
        for (const char* name : {"A", "B", "C"}) v[name] = ints[model.variables[model.find(name)].slot];
        return v;
    };
    // Stands for a query with no braces: every reachable state counts.
    const auto all = [](Values&) { return true; };
    const BoundCase cases[] = {
        {"sup: B", "sup", all, [](Values& v) { return v["B"]; }},
        {"inf: C", "inf", all, [](Values& v) { return v["C"]; }},
        {"sup: A + 2 * C - B", "sup", all, [](Values& v) { return v["A"] + 2 * v["C"] - v["B"]; }},
        {"sup{C >= 3}: B", "sup", [](Values& v) { return v["C"] >= 3; }, [](Values& v) { return v["B"]; }},
        {"inf{B == 3 && A > 0}: A - C", "inf", [](Values& v) { return v["B"] == 3 && v["A"] > 0; },
         [](Values& v) { return v["A"] - v["C"]; }},
    };
    for (const BoundCase& c : cases) {
        bool any = false;
        int best = 0;
        for (const auto& ints : graph.states) {
            Values v = values(ints);
            if (!c.condition(v)) continue;
            const int x = c.value(v);
            // The first state that passes the filter sets best whatever its value, through !any;
            // after that sup keeps the larger value and inf the smaller. For example, B values 0,
            // 2, 3 give sup 3.
            if (!any || (c.word == "sup" ? x > best : x < best)) best = x;
            any = true;
        }
        // If no reachable state passed the filter, best would still be its starting 0 and mean
        // nothing, so the case stops here.
        ASSERT_TRUE(any) << c.query;
        // The expression is the text after ": ". For "sup{C >= 3}: B" find(':') lands on the
        // colon, and + 2 skips it and the space, leaving "B"; the expected line then holds that
        // text, the extreme and the number of states searched.
        const std::string expression = c.query.substr(c.query.find(':') + 2);
        EXPECT_NE(answer(text, c.query).find(" -- " + c.word + ": " + expression + " = " + std::to_string(best) +
                                             " (exact, over " + std::to_string(graph.states.size())),
                  std::string::npos)
            << c.query << ": " << answer(text, c.query);
    }
}

TEST(ExactQueries, LeadsToFailsExactlyWhereAReachableStateHasPAndNotQ) {
    auto loaded = networkModel(species, reactions);
    const verify::Model& model = loaded->model;
    const std::string text = convertNetwork(networkText(species, reactions));
    const StateGraph graph = buildStateGraph(model);
    struct Case {
        std::string query;
        std::function<bool(Values&)> p, q;
    };
    const Case cases[] = {
        {"B == 3 --> C >= 1", [](Values& v) { return v["B"] == 3; }, [](Values& v) { return v["C"] >= 1; }},
        {"A >= 0 --> A <= 3", [](Values& v) { return v["A"] >= 0; }, [](Values& v) { return v["A"] <= 3; }},
        {"C == 4 --> B < 3 || A > 0", [](Values& v) { return v["C"] == 4; },
         [](Values& v) { return v["B"] < 3 || v["A"] > 0; }},
        {"A == 0 --> B == 0", [](Values& v) { return v["A"] == 0; }, [](Values& v) { return v["B"] == 0; }},
    };
    for (const Case& c : cases) {
        // Without clocks a path may stay in any state for ever, so from a
        // p-state the path that never leaves it must already be in q.
        bool holds = true;
        // Every reachable state is checked, not only those on some path, because each is a place
        // where a path may stay.
        for (const auto& ints : graph.states) {
            Values v;
            for (const char* name : {"A", "B", "C"}) v[name] = ints[model.variables[model.find(name)].slot];
            if (c.p(v) && !c.q(v)) holds = false;
        }
        const std::string out = answer(text, c.query);
        // The two phrases differ by "NOT", so neither is a substring of the other and a find tells
        // them apart.
        EXPECT_NE(out.find(holds ? " -- Formula is satisfied." : " -- Formula is NOT satisfied."), std::string::npos)
            << c.query << ": " << out;
    }
}

TEST(ExactQueries, SequentialTestDecidesRightOutsideTheIndifferenceRegion) {
    const std::string text = convertNetwork(networkText(species, reactions));
    // Each bound at least 0.03 away from the exact probability, which the
    // exact method computes first.
    for (const std::string formula : {"Pr[<=2](<> B >= 2)", "Pr[<=6](<> C == 0)", "Pr[<=0.5]([] A >= 3)",
                                      "Pr[<=1](<> B >= 1)"}) {
        // The exact method's probability fixes where the bounds go, so it must run before any
        // bounded query is built.
        const std::string exact = answer(text, formula, {"--method", "exact"});
        // The number follows the ") = " after the formula's closing bracket; stod reads the
        // leading number and stops at the first character that cannot belong to it.
        const std::size_t at = exact.find(") = ");
        ASSERT_NE(at, std::string::npos) << exact;
        const double p = std::stod(exact.substr(at + 4));
        // Bounds 0.1 and 0.03 on each side of p; bounds at or beyond 0 or 1 are skipped, so a p
        // near an end yields fewer queries.
        for (double bound : {p - 0.1, p - 0.03, p + 0.03, p + 0.1}) {
            if (bound <= 0 || bound >= 1) continue;
            for (const char* op : {" >= ", " <= "}) {
                // ">=" holds exactly when p lies above the bound, and "<=" exactly when it lies
                // below. For p = 0.4 and bound 0.37, ">=" is satisfied and "<=" is not.
                const bool holds = (std::string(op) == " >= ") == (p > bound);
                // std::to_string writes six decimals, so 0.37 becomes "0.370000".
                const std::string query = formula + op + std::to_string(bound);
                // Both the runs and the exact method must reach the same verdict; the fixed seed
                // makes the runs repeat on every test run.
                for (const char* method : {"runs", "exact"}) {
                    const std::string out = answer(text, query, {"--method", method, "--seed", "7"});
                    EXPECT_NE(out.find(holds ? " -- Formula is satisfied" : " -- Formula is NOT satisfied"),
                              std::string::npos)
                        << query << " by " << method << " (exactly " << p << "): " << out;
                }
            }
        }
    }
}

TEST(ExactQueries, MeanOfTheRunsExtremesCoversTheExactMean) {
    // A only decays and B only grows here, so each run's minimum of A and
    // maximum of B are their values at T, whose exact means the chain's
    // transient distribution gives.
    const std::vector<Species> s = {{"A", 6, 6}, {"B", 0, 6}};
    // Both reactions have A as their second field, and the first has A in its fourth field too;
    // the comment above gives what they do to A and B.
    const std::vector<Reaction> r = {{"0", "A", "", "A", 0.4, -1}, {"0", "A", "", "B", 0.3, 1}};
    auto loaded = networkModel(s, r);
    const verify::Model& model = loaded->model;
    const StateGraph graph = buildStateGraph(model);
    const std::string text = convertNetwork(networkText(s, r));
    struct Case {
        std::string query;
        const char* variable;
    };
    // A null variable marks the third case, whose expected mean is that of B * 2 + 1.
    for (const Case& c : {Case{"E[<=3; 2000](min: A)", "A"}, Case{"E[<=3; 2000](max: B)", "B"},
                          Case{"E[<=0.5; 2000](max: B * 2 + 1)", nullptr}}) {
        // Character 4 of the query is the first digit of the time bound: '3' in "E[<=3; ..." and
        // '0' in "E[<=0.5; ...", which gives 0.5.
        const double time = c.query[4] == '3' ? 3 : 0.5;
        // p holds, for each state in graph.states, its probability at that time.
        const auto p = transientDistribution(graph.states.size(), graph.jumps, 0, time);
        double mean = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto& ints = graph.states[i];
            const double a = ints[model.variables[model.find("A")].slot];
            const double b = ints[model.variables[model.find("B")].slot];
            // The mean of each state's value is weighted by its probability; for the third case
            // that value is b * 2 + 1.
            mean += p[i] * (c.variable == nullptr ? b * 2 + 1 : std::string(c.variable) == "A" ? a : b);
        }
        // alpha 0.001 sets the level of the reported interval, and seed 3 makes the runs the same
        // each time.
        const std::string out = answer(text, c.query, {"--alpha", "0.001", "--seed", "3"});
        const std::size_t at = out.find(" in [");
        ASSERT_NE(at, std::string::npos) << out;
        double low = 0, high = 0;
        // The space at the start of the format matches any run of whitespace, and 2 means both
        // ends were read.
        ASSERT_EQ(std::sscanf(out.c_str() + at, " in [%lf, %lf]", &low, &high), 2) << out;
        EXPECT_LE(low, mean) << c.query << ": " << out;
        EXPECT_GE(high, mean) << c.query << ": " << out;
        // Besides covering the exact mean, the interval must be narrower than 0.5.
        EXPECT_LT(high - low, 0.5) << out;
    }
}

}  // namespace
}  // namespace quorvel::test
