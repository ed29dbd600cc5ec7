// Conditions from options and tables, and scans, with their located errors.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "experiment/conditions.h"
#include "experiment/scan.h"
#include "xml/parse.h"

namespace quorvel {
namespace {

// Renders each change in option syntax, with "*=" for a relative change, so the tests can compare
// plain strings.
std::vector<std::string> changeTexts(const Condition& condition) {
    std::vector<std::string> texts;
    for (const ValueChange& change : condition.changes)
        texts.push_back(change.name.text() + (change.relative ? "*=" : "=") + change.value);
    return texts;
}

TEST(ConditionOption, ReadsNameAndChanges) {
    // With no network given, names are not checked. The "*=" makes e14.k a relative change.
    Condition condition = parseConditionOption("mutant:MEK=0,e14.k*=2");
    EXPECT_EQ(condition.id, "mutant");
    EXPECT_EQ(changeTexts(condition), (std::vector<std::string>{"MEK=0", "e14.k*=2"}));
    struct Bad {
        const char* text;
        const char* words;
    } bad[] = {{"MEK=0", "is NAME:CHANGE"}, {":MEK=0", "is NAME:CHANGE"}, {"ko:", "has no change"},
               {"ko:e1.k=0,05", "--condition \"ko:e1.k=0,05\": \"05\" is no change: commas separate"},
               {"ko:MEK=0,Mek.levels=2", "--condition \"ko:MEK=0,Mek.levels=2\": no node is labelled \"Mek\"; did you mean \"MEK\"?"}};
    // The last two bad options need labels. "0,05" splits at the comma into "0" and "05", and "05"
    // has no "=". "Mek" is unknown but close to the label "MEK".
    Source network;
    const char* xml = "<graph><node id=\"n1\" label=\"MEK\"><att name=\"initialConcentration\" value=\"1\"/></node>"
                      "<edge id=\"e1\"><att name=\"k\" value=\"1\"/></edge></graph>";
    network.assign(xml, std::strlen(xml));
    auto document = parse(network);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        try {
            parseConditionOption(b.text, document->first_node());
            ADD_FAILURE() << "accepted";
        } catch (const Failure& e) {
            EXPECT_EQ(e.cause(), FailureCause::Usage);
            EXPECT_NE(std::string(e.what()).find(b.words), std::string::npos) << e.what();
        }
    }
}

struct Table {
    explicit Table(const std::string& text) { source.assign(text.data(), text.size()); }
    Source source{"conditions.tsv"};
};

TEST(ConditionsTable, ReadsRowsAndPlacesFaultsAtTheirCells) {
    // The first line ends in CRLF and is still read. Empty cells in the wt row give no changes,
    // and the "e14.k*" header makes its column relative.
    Table table("conditionId\tMEK\te14.k*\tgraph.timeScaleFactor\r\nwt\t\t\t\nko\t0\t2\t60\n");
    std::vector<Condition> conditions = readConditionsTable(table.source);
    ASSERT_EQ(conditions.size(), 2u);
    EXPECT_EQ(conditions[0].id, "wt");
    EXPECT_TRUE(conditions[0].changes.empty());
    EXPECT_EQ(changeTexts(conditions[1]), (std::vector<std::string>{"MEK=0", "e14.k*=2", "graph.timeScaleFactor=60"}));

    struct Bad {
        const char* text;
        int line, column;
        const char* words;
    } bad[] = {
        {"id\tMEK\n", 1, 1, "conditionId"},
        {"conditionId\tMEK\nko\t0,5\n", 2, 4, "the initialConcentration \"0,5\" is not a number"},
        {"conditionId\tMEK\te1.k\nko\t1\t0,05\n", 2, 6, "read as 0"},
        {"conditionId\tMEK\nko\t1\t2\n", 2, 1, "3 cells"},
        {"conditionId\tMEK\nko\t1\nko\t2\n", 3, 1, "named twice"},
        {"conditionId\tgraph.speed\n", 1, 13, "no setting"},
        {"conditionId\tRas\nko\t1\n", 1, 13, "did you mean \"Ra\"?"},
    };
    Source network;
    const char* xml = "<graph><node id=\"n1\" label=\"Ra\"><att name=\"initialConcentration\" value=\"1\"/></node>"
                      "<node id=\"n2\" label=\"MEK\"><att name=\"initialConcentration\" value=\"1\"/></node>"
                      "<edge id=\"e1\"><att name=\"k\" value=\"1\"/></edge></graph>";
    network.assign(xml, std::strlen(xml));
    auto document = parse(network);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        Table t(b.text);
        try {
            readConditionsTable(t.source, document->first_node());
            ADD_FAILURE() << "accepted";
        } catch (const Failure& e) {
            EXPECT_EQ(e.cause(), FailureCause::Content);
            EXPECT_NE(std::string(e.what()).find(b.words), std::string::npos) << e.what();
            // The failure must point into the table's own text, not into the network's, for
            // positionOf to place it.
            ASSERT_TRUE(t.source.contains(e.where()));
            SourcePosition at = t.source.positionOf(e.where());
            EXPECT_EQ(at.line, b.line);
            EXPECT_EQ(at.column, b.column);
        }
    }
}

TEST(Scan, IncludesBothEndsAndMakesAGrid) {
    // The log scan puts 0.01 between 0.001 and 0.1. The ends are exact, but the middle point is
    // only near 0.01 because of rounding.
    Scan log = parseScan("e14.k=0.001:0.1:3:log");
    std::vector<double> points = scanPoints(log);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], 0.001);
    EXPECT_NEAR(points[1], 0.01, 1e-15);
    EXPECT_EQ(points[2], 0.1);
    Scan lin = parseScan("MEK.levels=10:20:3:lin");
    // The grid is the product of the scans, 3 × 3 = 9, with the first scan changing slowest:
    // grid[1] differs from grid[0] only in MEK.levels.
    std::vector<Condition> grid = scanConditions({log, lin});
    ASSERT_EQ(grid.size(), 9u);
    EXPECT_EQ(grid[0].id, "e14.k=0.001,MEK.levels=10");
    EXPECT_EQ(grid[1].id, "e14.k=0.001,MEK.levels=15");
    EXPECT_EQ(grid[8].id, "e14.k=0.1,MEK.levels=20");
    EXPECT_EQ(grid[8].changes.size(), 2u);

    // A lin scan of levels from 1 to 2 in 3 points gives 1, 1.5 and 2, which are not whole
    // numbers. A count of 1 is below the minimum of 2.
    const char* bad[][2] = {{"e14.k=0:0.1:5:log", "above 0"},      {"e14.k=0.1:1:1:lin", "from 2"},
                            {"e14.k=0.1:1:5:cubic", "log or lin"}, {"MEK.levels=1:2:3:lin", "whole number"},
                            {"e14.k=0,1:1:5:lin", "must be numbers"}, {"e14.k", "is NAME=FROM"}};
    for (auto& b : bad) {
        SCOPED_TRACE(b[0]);
        try {
            parseScan(b[0]);
            ADD_FAILURE() << "accepted";
        } catch (const Failure& e) {
            EXPECT_EQ(e.cause(), FailureCause::Usage);
            EXPECT_NE(std::string(e.what()).find(b[1]), std::string::npos) << e.what();
            // Every message quotes the option as it was given.
            EXPECT_NE(std::string(e.what()).find(std::string("--scan \"") + b[0]), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace quorvel
