// Folding constants keeps the short-circuit meaning of && || ?: and imply:
// a model whose variable x is never assigned (so reads of it are folded)
// is answered like its twin, the same model with one harmless transition
// that assigns x, where nothing about x folds. A fault in a branch that is
// never taken is no fault; one in a branch that is taken still is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "verify/answer/query_reader.h"
#include "verify/answer/verification.h"
#include "verify_support.h"

namespace quorvel::verify::test {
namespace {

// Never enabled, so it changes no answer; but x now counts as assigned.
const std::string harmless =
    "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"guard\">false</label>"
    "<label kind=\"assignment\">x = x</label></transition>";

// The labels as a person writes them, escaped for the XML.
std::string escaped(const std::string& text) {
    std::string x;
    for (char c : text) x += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return x;
}

std::string step(const std::string& guard, const std::string& assignment) {
    return "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"guard\">" + escaped(guard) +
           "</label><label kind=\"assignment\">" + escaped(assignment) + "</label></transition>";
}

std::string rate(const std::string& text) { return "<label kind=\"exponentialrate\">" + escaped(text) + "</label>"; }

struct TwinCase {
    const char* name;
    std::string declaration;
    std::string location;  // the location's labels (a rate)
    std::string body;      // its transitions
    std::string queries;
    bool faultsOnLoad = false;  // the taken branch's fault, found by folding
};

std::ostream& operator<<(std::ostream& os, const TwinCase& c) { return os << c.name; }

// What a run gives: whether the model and queries were read, the answers printed, and
// the fault that stopped it (its kind: the words before the place and the
// state, which differ between a fault found by folding and one found by
// running).
struct Outcome {
    bool read = false;
    std::string answers;
    std::string fault;
};

Outcome outcome(const std::string& modelText, const std::string& queryText) {
    Outcome result;
    std::ostringstream out;
    try {
        auto loaded = loadModel(modelText);
        Source queries("model.q");
        queries.assign(queryText.data(), queryText.size());
        std::vector<Query> list = readQueries(queries, loaded->model);
        result.read = true;
        stochastic::RunOptions runs;
        runs.runs = 40;
        runs.progressFd = -1;
        VerifyOptions options;
        options.queryPath = "model.q";
        options.runs = &runs;
        answerQueries(loaded->model, list, options, out);
    } catch (const Failure& e) {
        std::string message = e.what();
        result.fault = message.substr(0, std::min(message.find(" in "), message.find(" (")));
    }
    result.answers = out.str();
    return result;
}

const char* const n3 = "int[0,3] n = 0; int[0,5] x = 0;";

const std::vector<TwinCase> twinCases = {
    {"or skips a division by zero in a guard", n3, "", step("n < 3 && (x == 0 || 10 / x > 2)", "n++"),
     "E<> n == 3\nA[] n < 3\n"},
    {"and skips a division by zero in a guard", n3, "", step("n < 3 && x != 0 && 10 / x > 2", "n++"),
     "E<> n == 1\nA[] n == 0\n"},
    {"a conditional skips % by zero in a guard", n3, "", step("n < 3 && (x == 0 ? true : 10 % x == 1)", "n++"),
     "E<> n == 3\n"},
    {"imply skips a division by zero in a guard", n3, "", step("n < 3 && (x != 0 imply 10 / x > 2)", "n++"),
     "E<> n == 3\n"},
    {"or skips an overflow in a guard", n3, "",
     step("n < 3 && (x == 0 || (INT32_MAX - x) * 2 > 0)", "n++"), "E<> n == 3\n"},
    {"a conditional skips a division by zero in an assignment", n3, "", step("n < 3", "n = x == 0 ? n + 1 : n / x"),
     "E<> n == 3\nA[] n <= 3\n"},
    {"and skips % by zero in an assignment", n3, "", step("n < 3", "n += x != 0 && 7 % x == 1 ? 0 : 1"),
     "E<> n == 2\n"},
    {"a conditional skips a negation that overflows", "int[0,3] n = 0; int x = 0;", "",
     step("n < 3 && (x == 0 ? n >= 0 : -(INT32_MIN + x) > 0)", "n++"), "E<> n == 3\n"},
    {"a conditional skips a division by zero in a rate", n3,
     rate("n < 3 ? (x == 0 ? 2.0 : 1.0 / (10 / x)) : 0.0"), step("n < 3", "n++"),
     "Pr[<=1](<> n == 3)\nsimulate 1 [<=2] { n }\n"},
    {"or skips a division by zero in a query", n3, "", step("n < 3", "n++"),
     "E<> x == 0 || 10 / x > 2\nA[] x != 0 imply n / x >= 0\nPr[<=1](<> x == 0 && n == 1 || 5 % x == 0)\n"},
    {"a branch taken later faults when it is taken", n3, "", step("n < 3 && (n == 0 || 10 / x > 2)", "n++"),
     "E<> n == 3\n"},
    {"a branch always taken faults", n3, "", step("(x == 0 && 10 / x > 2) && n < 3", "n++"), "E<> n == 3\n", true},
    {"an assignment's taken branch faults", n3, "", step("n < 3", "n = x == 0 ? 10 / x : n + 1"), "E<> n == 3\n",
     true},
    {"a query's taken branch faults", n3, "", step("n < 3", "n++"), "E<> x == 0 && 10 % x == 0\n", true},
};

class ShortCircuitTwins : public ::testing::TestWithParam<TwinCase> {};

TEST_P(ShortCircuitTwins, FoldedModelIsAnsweredLikeItsTwin) {
    const TwinCase& c = GetParam();
    Outcome folded = outcome(oneLineModel(c.declaration, c.body, "system T;", c.location), c.queries);
    Outcome twin = outcome(oneLineModel(c.declaration, c.body + harmless, "system T;", c.location), c.queries);
    ASSERT_TRUE(twin.read) << twin.fault;
    EXPECT_EQ(folded.fault, twin.fault);
    if (c.faultsOnLoad) {
        // Before any query, as a fault that every run meets.
        EXPECT_FALSE(folded.read);
        EXPECT_NE(twin.fault, "");
    } else {
        EXPECT_TRUE(folded.read) << folded.fault;
        EXPECT_EQ(folded.answers, twin.answers);
        EXPECT_NE(folded.answers.find("Verifying formula 1"), std::string::npos) << folded.answers;
    }
}

INSTANTIATE_TEST_SUITE_P(Folding, ShortCircuitTwins, ::testing::ValuesIn(twinCases),
                         [](const ::testing::TestParamInfo<TwinCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Constants have no twin (nothing assigns them), so their value is held to
// the branch that is taken; a fault in that branch is still refused where
// it is written.
struct ConstantCase {
    const char* declaration;
    const char* query;    // satisfied exactly when the constant has its value
    const char* message;  // the refusal, or null
};

TEST(ShortCircuitConstants, SkippedBranchesDoNotFault) {
    const std::vector<ConstantCase> cases = {
        {"const int K = 0; const bool c = K == 0 || 10 / K > 2;", "E<> c", nullptr},
        {"const int K = 0; const bool c = K != 0 && 10 % K > 2;", "A[] !c", nullptr},
        {"const int K = 0; const int c = K == 0 ? 7 : INT32_MAX * 2;", "E<> c == 7", nullptr},
        {"const int K = 0; const bool c = K != 0 imply 10 / K > 2;", "E<> c", nullptr},
        {"const int K = 0; int[0,9] v = K == 0 ? 3 : 10 / K;", "E<> v == 3", nullptr},
        {"const int K = 0; const bool c = K == 0 && 10 / K > 2;", "E<> c", "division by zero in 10 / K"},
        {"const int K = 0; const int c = K == 0 ? INT32_MAX * 2 : 1;", "E<> c == 1", "integer overflow"},
    };
    for (const ConstantCase& c : cases) {
        std::string text = oneLineModel(escaped(c.declaration));
        std::string got = outcome(text, std::string(c.query) + "\n").answers;
        if (c.message) {
            std::string read = readOutcome(text);
            EXPECT_NE(read.find(c.message), std::string::npos) << c.declaration << ": " << read;
        } else {
            EXPECT_EQ(got, "Verifying formula 1 at model.q:1\n -- Formula is satisfied.\n") << c.declaration;
        }
    }
}

}  // namespace
}  // namespace quorvel::verify::test
