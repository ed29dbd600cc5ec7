// Query lines the reader accepts or refuses, with the place of each
// refusal in the query file; and, where the model checker's parser is
// present, both deciding alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "verify/answer/query_reader.h"
#include "verify_support.h"

namespace quorvel::verify::test {
namespace {

// Variables A, B and X with range [0,3] and the double constant k, one template T, and a location
// named a, which "E<> T.a" names and "E<> T.b" misses.
const std::string model = oneLineModel("int[0,3] A = 1, B = 0, X = 0; const double k = 0.5;", "", "system T;",
                                       "<name>a</name>");

struct QueryCase {
    const char* query;
    const char* message;  // a part of the message, or null when accepted
    // Counted within the query text alone. The test adds 2 for the indent it puts before the
    // query.
    int column;           // of the refusal, from 1
};

// gtest prints a failing parameter as its query text.
std::ostream& operator<<(std::ostream& os, const QueryCase& c) { return os << c.query; }

// Each refusal's column is where the fault begins. For example, in "E<> A >= 5e-1" the 5 is at
// column 10, and in "E<> (A > 0" column 11 is just past the end, where ')' was expected.
const std::vector<QueryCase> queryCases = {
    {"E<> A > 0", nullptr, 0},
    {"A[] A >= 0 && B < 3 imply A + B <= 6", nullptr, 0},
    {"E<> T.a", nullptr, 0},
    {"E<> deadlock", nullptr, 0},
    {"A[] not deadlock", nullptr, 0},
    {"E[] A == 1", nullptr, 0},
    {"A<> B > 0", nullptr, 0},
    {"sup: A", nullptr, 0},
    {"Pr [<=200] (<> A > 0)", nullptr, 0},
    {"simulate [<=200] { A, B }", nullptr, 0},
    {"E<> A >= 5e-1", "excludes doubles", 10},
    {"E<> k > 0", "double k", 5},
    {"E<> Z > 0", "\"Z\" is not declared", 5},
    {"E<> X > 0", "keyword of the model checker's queries", 5},
    {"E<> A >", "expected an expression", 8},
    {"E<> T.b", "no location or variable named \"b\"", 5},
    {"E<> (A > 0", "expected ')'", 11},
    {"E<> A > 0 B", "expected the end of the query", 11},
    {"A > 0", "expected a query", 1},
};

class QueryCaseTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryCaseTest, AcceptsOrRefusesAtThePlace) {
    const QueryCase& c = GetParam();
    auto loaded = loadModel(model);
    std::string text = std::string("// a comment first\n\n  ") + c.query + "\n";
    Source queries("model.q");
    queries.assign(text.data(), text.size());
    try {
        std::vector<Query> read = readQueries(queries, loaded->model);
        // Reaching this line with a message set means a query that should be refused was read.
        EXPECT_EQ(c.message, nullptr) << "accepted";
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].line, 3u);
    } catch (const Failure& e) {
        ASSERT_NE(c.message, nullptr) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        // The refusal's place must lie inside the query source, so positionOf can give its line
        // and column there.
        ASSERT_TRUE(queries.contains(e.where()));
        SourcePosition at = queries.positionOf(e.where());
        EXPECT_EQ(at.line, 3u);
        EXPECT_EQ(at.column, static_cast<std::size_t>(c.column) + 2) << e.what();
    }
}

TEST_P(QueryCaseTest, ModelCheckerParserDecidesAlike) {
    const QueryCase& c = GetParam();
    if (utapCheck().empty()) GTEST_SKIP() << "utap-check is not beside the source tree";
    int status = 0;
    std::string out = runUtapCheck(model, std::string(c.query) + "\n", status);
    // A query is expected to read as ok exactly when the reader accepts it. Query cases have no
    // Accepts exception as model cases do.
    EXPECT_EQ(out.find("query 1: ok") != std::string::npos, c.message == nullptr) << out;
}

INSTANTIATE_TEST_SUITE_P(Queries, QueryCaseTest, ::testing::ValuesIn(queryCases),
                         [](const ::testing::TestParamInfo<QueryCase>& info) {
                             // Parameter names are Q0, Q1, ... by index, since query texts hold
                             // characters that gtest test names cannot.
                             return "Q" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace quorvel::verify::test
