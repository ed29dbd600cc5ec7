// A process with a positive rate and no enabled transition stops the run
// in the first state where that holds, whichever process fired into it;
// the check is skipped only where the rate's conditions include a guard's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "verify/stochastic/race_tables.h"
#include "verify/stochastic/random_stream.h"
#include "verify/stochastic/simulator.h"
#include "verify_support.h"

namespace quorvel::test {
namespace {

using stochastic::RaceTables;

// Ticker counts n up quickly while Bad (process 1) waits: its rate and
// its one transition's guard are the labels given. No transition assigns k.
std::string tickerAndBad(const std::string& rate, const std::string& guard) {
    const std::string rateLabel = rate.empty() ? "" : "<label kind=\"exponentialrate\">" + rate + "</label>";
    const std::string guardLabel = guard.empty() ? "" : "<label kind=\"guard\">" + guard + "</label>";
    return "<nta><declaration>int[0,50] n = 0; int[0,1] m = 0; int k = 0;</declaration>"
           "<template><name>Ticker</name><location id=\"t\"><label kind=\"exponentialrate\">n &lt; 50 ? 1000.0 : 0.0</label></location>"
           "<init ref=\"t\"/><transition><source ref=\"t\"/><target ref=\"t\"/><label kind=\"guard\">n &lt; 50</label>"
           "<label kind=\"assignment\">n = n + 1</label></transition></template>"
           "<template><name>Bad</name><location id=\"b\"><name>wait</name>" + rateLabel + "</location><init ref=\"b\"/>"
           "<transition><source ref=\"b\"/><target ref=\"b\"/>" + guardLabel +
           "<label kind=\"assignment\">m = 1 - m</label></transition></template>"
           "<system>system Ticker, Bad;</system></nta>";
}

struct CheckCase {
    const char* what;
    const char* rate;
    const char* guard;
    bool checked;  // at run time
};

TEST(IllFormed, TheCheckIsSkippedOnlyWhereTheRateProvesTheGuard) {
    const std::vector<CheckCase> cases = {
        {"quorvel's form: the guard is the rate's condition", "n &gt; 2 &amp;&amp; n + 1 &lt;= 50 ? 0.5 * n : 0.0",
         "n &gt; 2 &amp;&amp; n + 1 &lt;= 50", false},
        {"the guard tests part of the rate's condition", "n &gt; 2 &amp;&amp; m == 0 ? 0.5 * n : 0.0", "m == 0", false},
        {"no guard", "0.5", "", false},
        {"a rate folded to 0 (k never changes)", "k &gt; 0 ? 0.5 : 0.0", "m == 7", false},
        {"the guard tests more than the rate", "n &gt; 2 ? 0.5 * n : 0.0", "n &gt; 2 &amp;&amp; m == 0", true},
        {"another bound", "n &gt; 2 ? 0.5 * n : 0.0", "n &gt; 3", true},
        {"no rate label (rate 1)", "", "n &gt; 2", true},
        {"a rate of another shape", "n * 0.5", "n &gt; 2", true},
    };
    for (const auto& c : cases) {
        auto loaded = verify::test::loadModel(tickerAndBad(c.rate, c.guard));
        const RaceTables tables(loaded->model);
        EXPECT_EQ(tables.records[1].checked, c.checked) << c.what;
        EXPECT_FALSE(tables.records[0].checked) << c.what;
    }
}

struct RunCase {
    const char* what;
    const char* rate;
    const char* guard;
    const char* error;  // "" when every run ends well
};

class Silent : public stochastic::RunObserver {
    bool observe(double, const verify::State&, std::int64_t) override { return false; }
};

TEST(IllFormed, FoundInTheFirstStateWhereItHolds) {
    // Bad's tiny rate almost never wins the race: the error must come from
    // the check, in the state where the rate became positive or the guard
    // false, and not only when Bad is picked.
    const std::vector<RunCase> cases = {
        {"in the initial state", "0.000001", "n &gt; 10",
         "Bad has the rate 1e-06 in its location wait but none of its transitions is enabled, in the state n=0 m=0"},
        {"the rate turns positive after Ticker fired", "n &gt;= 2 ? 0.000001 : 0.0", "n &gt; 40",
         "Bad has the rate 1e-06 in its location wait but none of its transitions is enabled, in the state n=2 m=0"},
        {"the guard turns false after Ticker fired", "0.000001", "n &lt; 3",
         "Bad has the rate 1e-06 in its location wait but none of its transitions is enabled, in the state n=3 m=0"},
        {"the guard holds wherever the rate is positive", "n &gt;= 2 ? 0.000001 : 0.0", "n &gt; 1", ""},
    };
    for (const auto& c : cases) {
        auto loaded = verify::test::loadModel(tickerAndBad(c.rate, c.guard));
        const RaceTables tables(loaded->model);
        std::string error;
        for (std::uint64_t run = 0; run < 20 && error.empty(); ++run) {
            stochastic::Simulator simulator(loaded->model, tables);
            stochastic::RandomStream random(1, 0, run);
            Silent silent;
            try {
                simulator.run(random, 1.0, silent);
            } catch (const Failure& f) {
                error = f.what();
            }
        }
        if (*c.error) EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        else EXPECT_EQ(error, "") << c.what;
    }
}

// Ticker raises q, then n; Early0..39 read n, Late0..39 read q, and all
// turn ill-formed in the same firing (at n = q = 2). So many readers are
// kept as ranges per variable, q's first: the error must still name the
// first process in the model's order, as a short list would.
std::string tickerAndManyBad() {
    std::string templates, system = "system Ticker";
    for (const char* group : {"Early", "Late"}) {
        const std::string v = group[0] == 'E' ? "n" : "q";
        for (int i = 0; i < 40; ++i) {
            const std::string name = group + std::to_string(i);
            templates += "<template><name>" + name + "</name><location id=\"" + name +
                         "l\"><name>wait</name><label kind=\"exponentialrate\">" + v +
                         " &gt;= 2 ? 0.000001 : 0.0</label></location><init ref=\"" + name +
                         "l\"/><transition><source ref=\"" + name + "l\"/><target ref=\"" + name +
                         "l\"/><label kind=\"guard\">" + v + " &gt; 40</label><label kind=\"assignment\">m = 1 - m</label>"
                         "</transition></template>";
            system += ", " + name;
        }
    }
    return "<nta><declaration>int[0,50] n = 0; int[0,50] q = 0; int[0,1] m = 0;</declaration>"
           "<template><name>Ticker</name><location id=\"t\"><label kind=\"exponentialrate\">n &lt; 50 ? 1000.0 : 0.0</label></location>"
           "<init ref=\"t\"/><transition><source ref=\"t\"/><target ref=\"t\"/><label kind=\"guard\">n &lt; 50</label>"
           "<label kind=\"assignment\">q = q + 1, n = n + 1</label></transition></template>" +
           templates + "<system>" + system + ";</system></nta>";
}

TEST(IllFormed, ManyAtOnceNameTheFirstInTheModelsOrder) {
    auto loaded = verify::test::loadModel(tickerAndManyBad());
    const RaceTables tables(loaded->model);
    ASSERT_GT(tables.steps[tables.stepOf[0]].checkRanges, 0) << "the check goes by ranges of readers";
    stochastic::Simulator simulator(loaded->model, tables);
    stochastic::RandomStream random(1, 0, 0);
    Silent silent;
    try {
        simulator.run(random, 1.0, silent);
        ADD_FAILURE() << "the run should have stopped";
    } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find("Early0 has the rate 1e-06 in its location wait but none of its "
                                             "transitions is enabled, in the state n=2 q=2 m=0"),
                  std::string::npos)
            << f.what();
    }
}

}  // namespace
}  // namespace quorvel::test
