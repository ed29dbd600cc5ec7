// Measured data in both layouts, and their faults placed at the cell.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "experiment/measured_data.h"
#include "xml/parse.h"

namespace quorvel {
namespace {

// Ras is named Ras-GTP through canonicalName, ERK through moleculeType, and Note has no naming
// attribute, which makes it the node a table cannot name.
const char* networkText =
    "<graph><node id=\"n1\" label=\"Ras\"><att name=\"canonicalName\" value=\"Ras-GTP\"/></node>"
    "<node id=\"n2\" label=\"ERK\"><att name=\"moleculeType\" value=\"ERK\"/></node>"
    "<node id=\"n3\" label=\"Note\"/></graph>";

class MeasuredDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        network_.assign(networkText, std::strlen(networkText));
        // The document points into network_, so both are kept for the whole test.
        document_ = parse(network_);
    }
    // Each read replaces table_ and keeps it alive after the call, so a failure's where() can
    // still be mapped to a line and column of this text.
    MeasuredData read(const std::string& path, const std::string& text) {
        table_ = std::make_unique<Source>(path);
        table_->assign(text.data(), text.size());
        return readMeasuredData(*table_, document_->first_node());
    }

    Source network_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<Source> table_;
};

TEST_F(MeasuredDataTest, ReadsAWideTableWithItsDeviations) {
    // Ras_GTP is the model name of Ras: its sd column pairs with Ras's.
    MeasuredData data = read("data.csv", "time,Ras,Ras_GTP_sd,ERK\r\n0,1,0.2,2\n10,3,NA,\n");
    // Three columns follow time, but the sd column joins Ras, which leaves two observables.
    ASSERT_TRUE(data.wide);
    ASSERT_EQ(data.observables.size(), 2u);
    EXPECT_EQ(data.observables[0].label, "Ras");
    EXPECT_EQ(data.observables[0].modelName, "Ras_GTP");
    EXPECT_EQ(data.observables[1].modelName, "ERK");
    // One measurement per filled value cell: at time 0, Ras 1 with sd 0.2 and ERK 2; at time 10,
    // only Ras 3, since ERK's empty cell gives none and NA gives no sd.
    ASSERT_EQ(data.measurements.size(), 3u);
    EXPECT_EQ(data.measurements[0].sd, 0.2);
    EXPECT_EQ(data.measurements[1].observable, 1u);
    EXPECT_EQ(data.measurements[1].sd, std::nullopt);
    EXPECT_EQ(data.measurements[2].time, 10);
    EXPECT_EQ(data.measurements[2].value, 3);
    EXPECT_EQ(data.measurements[2].sd, std::nullopt);
}

TEST_F(MeasuredDataTest, PairsSdColumnsAndSplitsByContent) {
    // The .txt path names no separator, yet the cells are split at the tabs; an empty sd cell
    // gives no sd.
    MeasuredData data = read("data.txt", "time\tRas\tRas_sd\n0\t1\t0.5\n5\t2\t\n");
    ASSERT_EQ(data.measurements.size(), 2u);
    EXPECT_EQ(data.measurements[0].sd, 0.5);
    EXPECT_EQ(data.measurements[1].sd, std::nullopt);
}

// One row per measurement with its observable, condition, time, value and noise; the observableId
// Ras_GTP is a model name and resolves to the node labelled Ras.
TEST_F(MeasuredDataTest, ReadsALongTable) {
    MeasuredData data = read("m.tsv",
                             "observableId\tsimulationConditionId\ttime\tmeasurement\tnoiseParameters\n"
                             "Ras_GTP\tko\t0\t1.5\t0.1\nERK\treference\t2\t3\t\n");
    EXPECT_FALSE(data.wide);
    ASSERT_EQ(data.measurements.size(), 2u);
    EXPECT_EQ(data.observables[data.measurements[0].observable].label, "Ras");
    EXPECT_EQ(data.measurements[0].condition, "ko");
    EXPECT_EQ(data.measurements[0].sd, 0.1);
    EXPECT_EQ(data.measurements[1].value, 3);
}

// Lines and columns count from 1 and point at the start of the faulty cell: in
// "time,Ras,Ras_sd,Ras_GTP_sd" the fourth column begins after 16 characters, at column 17.
TEST_F(MeasuredDataTest, PlacesEachFaultAtItsCell) {
    struct Bad {
        const char* path;
        const char* text;
        int line, column;
        const char* words;
    } bad[] = {
        {"d.csv", "time,Rass\n", 1, 6, "did you mean \"Ras\"?"},
        {"d.csv", "time,Note\n", 1, 6, "names no reactant"},
        {"d.csv", "t,Ras\n", 1, 1, "begins with the column \"time\""},
        {"d.csv", "time,Ras\n0,1\n1,0.5e\n", 3, 3, "measurement \"0.5e\" is not a number"},
        {"d.tsv", "time\tRas\n0\t1,5\n", 2, 3, "is not a number"},
        {"d.csv", "time,Ras\n-1,1\n", 2, 1, "time \"-1\" is below 0"},
        {"d.csv", "time,Ras,Ras_sd\n0,1,-2\n", 2, 5, "below 0"},
        {"d.csv", "time,Ras\n0,1,2\n", 2, 1, "3 cells"},
        {"d.csv", "time,Ras,ERK_sd\n", 1, 10, "no node is labelled \"ERK_sd\""},
        {"d.csv", "time,Ras,Ras_sd,Ras_GTP_sd\n", 1, 17, "a second standard deviation column of \"Ras\""},
        {"d.tsv", "observableId\ttime\tmeasurement\nRas\t0\t1\n", 1, 1, "\"simulationConditionId\""},
        {"d.tsv", "observableId\tsimulationConditionId\ttime\tmeasurement\nMEK\tc\t0\t1\n", 2, 1, "no node"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        try {
            read(b.path, b.text);
            ADD_FAILURE() << "accepted";
        } catch (const Failure& e) {
            EXPECT_EQ(e.cause(), FailureCause::Content);
            EXPECT_NE(std::string(e.what()).find(b.words), std::string::npos) << e.what();
            // The position must lie inside the table's own bytes, not the network's.
            ASSERT_TRUE(table_->contains(e.where()));
            SourcePosition at = table_->positionOf(e.where());
            EXPECT_EQ(at.line, b.line);
            EXPECT_EQ(at.column, b.column);
        }
    }
}

}  // namespace
}  // namespace quorvel
