// The parameters table and --fit read against a network: values on the
// linear scale, the scale's transform, the short form's bounds; the
// faults located at their cells.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "fit/parameter_table.h"
#include "xml/parse.h"

namespace quorvel::fit {
namespace {

// The network has one node MEK and one edge e1 with k 0.05, so "e1.k" names a fittable rate,
// "MEK.levels" names a value that exists but cannot be fitted, and "e2.k" names nothing.
const std::string network = R"(<?xml version="1.0"?>
<graph>
  <node id="s" label="MEK"><att name="canonicalName" value="MEK"/><att name="initialConcentration" value="1"/><att name="levels" value="10"/></node>
  <edge id="e1" label="MEK act MEK" source="s" target="s"><att name="k" value="0.05"/><att name="scenario" value="0"/></edge>
</graph>
)";

// Keeps the network's Source and the Document parsed from it in one object, so the node that top()
// hands to the readers stays valid for as long as net lives.
struct Parsed {
    Parsed() {
        source.assign(network.data(), network.size());
        document = parse(source);
    }
    const Node* top() const { return document->first_node(); }
    Source source;
    std::unique_ptr<Document> document;
};

TEST(ParameterTable, ReadsRowsOnTheirScales) {
    Parsed net;
    const std::string text =
        "parameterId\tparameterScale\tlowerBound\tupperBound\tnominalValue\testimate\n"
        "e1.k\tlog10\t0.001\t1\t0.05\t1\n"
        "MEK.levels\tlin\t1\t20\t12\t0\n";
    Source table;
    table.assign(text.data(), text.size());
    const std::vector<FitParameter> list = readParameterTable(table, net.top());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name.text(), "e1.k");
    EXPECT_TRUE(list[0].estimate);
    // On the log10 scale the upper bound 1 maps to log10(1) = 0, which shows that toScale applies
    // the row's transform.
    EXPECT_DOUBLE_EQ(list[0].toScale(list[0].upper), 0);
    EXPECT_NEAR(list[0].fromScale(list[0].toScale(0.05)), 0.05, 1e-15);
    // The second row has estimate 0, so it is read but not fitted, and its scale stays linear.
    EXPECT_FALSE(list[1].estimate);
    EXPECT_EQ(list[1].scale, Scale::Lin);
}

// Each case breaks one rule in one row, and e.where() must point at that cell; for example,
// nominal 5 lies outside [0.1, 1], and lower bound 0 cannot be taken on a log10 scale.
TEST(ParameterTable, FaultsArePlacedAtTheirCell) {
    Parsed net;
    const std::string header = "parameterId\tparameterScale\tlowerBound\tupperBound\tnominalValue\testimate\n";
    struct Case {
        const char* row;
        const char* cell;      // the text the place points at
        const char* message;   // part of the message
    };
    const Case cases[] = {
        {"e2.k\tlin\t0\t1\t0.5\t1\n", "e2.k", "did you mean"},
        {"e1.k\tlin\t0.1\t1\t5\t1\n", "5\t1", "outside its bounds"},
        {"e1.k\tlog10\t0\t1\t0.5\t1\n", "0\t1\t0.5", "above 0"},
        {"e1.k\tlin\t1\t0.1\t0.5\t1\n", "1\t0.1", "is not below"},
        {"e1.k\tln\t0.1\t1\t0.5\t1\n", "ln", "neither lin nor log10"},
        {"MEK.levels\tlin\t1\t20\t12\t1\n", "MEK.levels", "cannot be fitted"},
        {"e1.k\tlin\t0,1\t1\t0.5\t1\n", "0,1", "not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const std::string text = header + c.row;
        Source table;
        table.assign(text.data(), text.size());
        try {
            readParameterTable(table, net.top());
            ADD_FAILURE() << "accepted";
        } catch (const Failure& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // Asserted first, so the comparison below starts reading from a place inside the
            // table's text.
            ASSERT_TRUE(table.contains(e.where()));
            EXPECT_EQ(std::string(e.where(), std::strlen(c.cell)), c.cell);
        }
    }
}

// The bare id gets a log10 scale and bounds of nominal / 100 and nominal × 100, so 0.05 spans from
// 0.0005 to 5; names that are unknown or cannot be fitted throw.
TEST(ParameterTable, TheShortFormSpansAFactorOfAHundred) {
    Parsed net;
    const FitParameter p = fitOption("e1.k", net.top());
    EXPECT_EQ(p.scale, Scale::Log10);
    EXPECT_DOUBLE_EQ(p.nominal, 0.05);
    EXPECT_DOUBLE_EQ(p.lower, 0.0005);
    EXPECT_DOUBLE_EQ(p.upper, 5);
    EXPECT_THROW(fitOption("MEK.levels", net.top()), Failure);
    EXPECT_THROW(fitOption("e2.k", net.top()), Failure);
}

}  // namespace
}  // namespace quorvel::fit
