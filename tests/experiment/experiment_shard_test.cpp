// A condition's runs split into shards' blocks, each block's counts
// written as its record and added back: the same histograms, to the bit,
// as the runs taken whole, for every split; and the records the merge
// refuses, each at the record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "experiment/experiment_shard.h"

namespace quorvel::experiment {
namespace {

// Two observables on two grid points; each run's values point after
// point, then its maxima. Levels beyond the reserved ones (5) and far
// beyond go to the histograms' rare counts.
struct RunLevels {
    // Two values per grid point, observable 0 then observable 1, so {1, 5, 4, 5} is 1 and 5 at
    // point 0, then 4 and 5 at point 1.
    std::vector<std::int32_t> values;
    // One maximum per observable, the largest of that observable's values above: {4, 5} for the
    // run {1, 5, 4, 5}.
    std::vector<std::int32_t> maxima;
};
// Seven runs, a count that 2, 3 and 11 do not divide, so most shard counts tried below cut the
// runs into blocks of unequal size.
const std::vector<RunLevels> runs = {
    {{1, 0, 2, 0}, {2, 0}},     {{1, 5, 4, 5}, {4, 5}},      {{0, 7, 9, 9}, {9, 9}},
    {{3, 3, 3, 40000}, {3, 40000}}, {{1, 0, 2, 6}, {2, 6}},  {{2, 2, 2, 2}, {2, 2}},
    {{5, 1, 70000, 1}, {70000, 1}},
};

// Runs [begin, end) added straight into fresh statistics of two observables, 5 reserved levels
// each, on two grid points, with no record in between; this is both the reference and what a shard
// holding that block would have.
ConditionRuns whole(std::size_t begin, std::size_t end) {
    ConditionRuns r{LevelStatistics({5, 5}, 2)};
    for (std::size_t i = begin; i < end; ++i) {
        r.statistics.add(runs[i].values.data(), runs[i].maxima.data());
        // Firings depend on the run's index, so a block's runs added twice, or left out, would
        // change the total; all seven give 10 * (0 + 1 + ... + 6) = 210.
        r.firings += 10 * i;
    }
    // Only this block's runs count as done, as a shard that ran just [begin, end) would report.
    r.runsDone = end - begin;
    return r;
}

// The histogram's (level, count) pairs in the order each visits them, so two histograms compare
// equal only when they hold the same counts in the same order.
std::vector<std::pair<std::int32_t, std::uint64_t>> counts(const LevelHistogram& h) {
    std::vector<std::pair<std::int32_t, std::uint64_t>> out;
    h.each([&](std::int32_t level, std::uint64_t n) { out.emplace_back(level, n); });
    return out;
}

TEST(ExperimentShard, BlocksAddUpToTheWholeRuns) {
    // The reference: all seven runs taken in one pass.
    const ConditionRuns one = whole(0, runs.size());
    // One shard takes every run in a single block; eleven shards are more shards than there are
    // runs.
    for (std::uint64_t n : {1u, 2u, 3u, 7u, 11u}) {
        SCOPED_TRACE(std::to_string(n) + " shards");
        ConditionRuns merged{LevelStatistics({5, 5}, 2)};
        std::string line;
        for (std::uint64_t i = 0; i < n; ++i) {
            // Shard i of n gets its block of run indices from shardBlock; the loop asks for every
            // i, so the blocks together must hold each run exactly once for the totals below to
            // match.
            const ItemBlock block = shardBlock(runs.size(), Shard{i, n});
            // The block's runs are written as condition 3's record into line, and the next call
            // reads that record back and adds it into merged, shard after shard in order.
            conditionRecord(line, 3, "MEK.k=0.5", runs.size(), block, whole(block.begin, block.end));
            addConditionRecord(line, 3, "MEK.k=0.5", runs.size(), block, merged);
        }
        // Counts and firings must add up exactly, and the histograms and summaries below are held
        // to exact equality rather than a tolerance.
        EXPECT_EQ(merged.runsDone, one.runsDone);
        EXPECT_EQ(merged.firings, one.firings);
        EXPECT_EQ(merged.statistics.runs(), one.statistics.runs());
        for (std::size_t o = 0; o < 2; ++o) {
            EXPECT_EQ(counts(merged.statistics.maxima(o)), counts(one.statistics.maxima(o)));
            for (std::size_t p = 0; p < 2; ++p) {
                EXPECT_EQ(counts(merged.statistics.cell(o, p)), counts(one.statistics.cell(o, p)));
                // The mean, sd and median derived from the merged histograms must equal those from
                // the whole runs, bit for bit.
                const PointSummary a = merged.statistics.at(o, p), b = one.statistics.at(o, p);
                EXPECT_EQ(a.mean, b.mean);
                EXPECT_EQ(a.sd, b.sd);
                EXPECT_EQ(a.q50, b.q50);
            }
        }
    }
}

TEST(ExperimentShard, RunRecordsReadBack) {
    std::string line;
    // Condition 2, run 5, four values, among them a negative one and one far past any reserved
    // level.
    runRecord(line, 2, 5, {0, -3, 40000, 7});
    std::vector<std::int32_t> values;
    // The reader is given the condition, the run and the width it expects, and fills values with
    // what the record holds.
    readRunRecord(line, 2, 5, 4, values);
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, -3, 40000, 7}));
    // Written otherwise than a shard writes it, read by the general reader.
    readRunRecord(R"({ "run": 5, "condition": 2, "values": [0, -3, 40000, 7] })", 2, 5, 4, values);
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, -3, 40000, 7}));
}

TEST(ExperimentShard, RefusesRecordsThatDoNotFollow) {
    // The block of runs 2, 3 and 4 in a job of 7 runs; every case below is read against this block
    // and this run count.
    const ItemBlock block{2, 5};
    std::string good;
    // The one record that merges cleanly; each case below is this record with one thing changed.
    conditionRecord(good, 1, "slow", 7, block, whole(2, 5));
    // Returns good with the first occurrence of from replaced, failing the test when from is
    // absent, so that no case can end up testing the unedited record.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    std::string fewer = good;
    // Nine is the length of "cells":[, so cells is the position just past the array's opening
    // bracket.
    const std::size_t cells = fewer.find("\"cells\":[") + 9;
    // Erases the first cell's array together with its closing ], and the comma after it, leaving
    // one grid cell fewer.
    fewer.erase(cells, fewer.find("],", cells) + 2 - cells);
    struct Case {
        const char* what;
        std::string record;
        std::size_t condition;
        const char* name;
        const char* message;
    };
    // Each message is a fragment searched for in the failure's text; the cases change a header
    // field, the shape of the counts or the JSON itself.
    const Case cases[] = {
        {"another condition", good, 2, "slow", "condition 2's counts come next"},
        {"another name", good, 1, "fast", "named otherwise than the job's condition fast"},
        {"another block", edited("\"begin\":2", "\"begin\":1"), 1, "slow", "begins elsewhere than run 2"},
        {"another run count", edited("\"runs\":7", "\"runs\":8"), 1, "slow", "than the job's 7"},
        {"a count too many", edited("\"cells\":[[", "\"cells\":[[0,1,"), 1, "slow", "not the block's 3 runs"},
        {"a cell too few", fewer, 1, "slow", "fewer grid cells"},
        {"a key missing", edited(",\"firings\":", ",\"fired\":"), 1, "slow", "lacks some of their keys"},
        {"not JSON", "{\"condition\":1,", 1, "slow", "expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty statistics, so whatever a refused record may have added
        // cannot carry over into the next case.
        ConditionRuns into{LevelStatistics({5, 5}, 2)};
        try {
            addConditionRecord(c.record, c.condition, c.name, 7, block, into);
            ADD_FAILURE() << "not refused: " << c.record;
        } catch (const Failure& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // Every refusal of a record's contents is reported as a content failure.
            EXPECT_EQ(e.cause(), FailureCause::Content);
        }
    }
    std::string run;
    // Condition 1, run 4, four values; each case below expects a different run or a different
    // width.
    runRecord(run, 1, 4, {1, 2, 3, 4});
    const struct {
        const char* what;
        std::uint64_t run;
        std::size_t width;
        const char* message;
    } runCases[] = {
        {"another run", 3, 4, "run 4 where run 3 comes next"},
        {"another width", 4, 6, "a run of 4 values where the job's have 6"},
    };
    std::vector<std::int32_t> values;
    for (const auto& c : runCases) {
        SCOPED_TRACE(c.what);
        try {
            readRunRecord(run, 1, c.run, c.width, values);
            ADD_FAILURE() << "not refused";
        } catch (const Failure& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(LevelHistogram, CountsAddedAtOnceAreCountsAddedOneByOne) {
    LevelHistogram once, each;
    once.reserve(4);
    each.reserve(4);
    const std::pair<std::int32_t, std::uint64_t> counts[] = {{0, 3}, {4, 2}, {5, 1}, {90000, 4}, {-2, 1}, {2, 0}};
    for (const auto& [level, n] : counts) {
        once.add(level, n);
        for (std::uint64_t k = 0; k < n; ++k) each.add(level);
    }
    EXPECT_EQ(once.total(), each.total());
    EXPECT_EQ(once.mean(), each.mean());
    EXPECT_EQ(once.sd(), each.sd());
    for (double p : {0.05, 0.5, 0.95}) EXPECT_EQ(once.quantile(p), each.quantile(p));
    EXPECT_EQ(once.count(90000), 4u);
    EXPECT_EQ(once.count(2), 0u);
}

}  // namespace
}  // namespace quorvel::experiment
