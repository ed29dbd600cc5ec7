// What the runs are written as: CSV rows, the band over runs, the plot.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "base/failure.h"
#include "verify/stochastic/band.h"
#include "verify/stochastic/csv_writer.h"
#include "verify/stochastic/expression_text.h"
#include "verify/stochastic/number_text.h"
#include "verify/stochastic/plot_writer.h"

namespace quorvel::stochastic {
namespace {

// Each row is the time followed by `width` values, which are passed to add as a pointer, so every
// row must hold width + 1 entries.
Trajectory trajectory(std::size_t width, std::initializer_list<std::initializer_list<double>> rows) {
    Trajectory t;
    t.width = width;
    for (const auto& row : rows) {
        std::vector<double> v(row);
        t.add(v[0], v.data() + 1);
    }
    return t;
}

// Integers print without a point, and other values print in the shortest exact form. For example,
// 1/3 prints with sixteen digits, and large or tiny values print in exponent form with a two-digit
// exponent.
TEST(NumberText, IntegersPlainOthersShortestExact) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"}, {15, "15"}, {-3, "-3"}, {0.1, "0.1"}, {2.5e-7, "2.5e-07"}, {1.0 / 3, "0.3333333333333333"},
        {1e20, "1e+20"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(numberText(value), text);
}

// A name with a comma or a quote is quoted, with inner quotes doubled. Each write puts its run
// number first, giving one line per trajectory row.
TEST(CsvWriter, OneRowPerRecordedChangeWithQuotedNames) {
    std::ostringstream out;
    CsvWriter csv(out, {"ERK", "a, b", "say \"x\""});
    csv.write(1, trajectory(3, {{0, 1, 2, 3}, {0.25, 1, 3, 3}}));
    csv.write(2, trajectory(3, {{0, 1, 2, 3}}));
    EXPECT_EQ(out.str(),
              "run,time,ERK,\"a, b\",\"say \"\"x\"\"\"\n"
              "1,0,1,2,3\n1,0.25,1,3,3\n2,0,1,2,3\n");
}

TEST(ExpressionText, EachExpressionsLinesInOrderWhetherKeptOrMovedToItsFile) {
    // Limits from everything moved at once to nothing moved at all.
    for (std::size_t limit : {1, 40, 1000}) {
        ExpressionText text(3, limit);
        std::string expected[3];
        for (int run = 0; run < 50; ++run) {
            for (std::size_t e = 0; e < 3; ++e) {
                const std::string line = "[" + std::to_string(run) + "]: e" + std::to_string(e) + "\n";
                text.text(e) += line;
                text.keep(e);
                expected[e] += line;
            }
        }
        for (std::size_t e = 0; e < 3; ++e) {
            std::ostringstream out;
            text.write(e, out);
            EXPECT_EQ(out.str(), expected[e]) << "limit " << limit << ", expression " << e;
        }
    }
}

TEST(Band, MeanAndQuantilesOfStepValuesOnTheGrid) {
    // Ten runs of one expression that jumps from 0 to its run's number at
    // time 1; the grid is 0, 1, 2.
    BandAccumulator accumulator(1, 10, 2.0, 3);
    for (int run = 1; run <= 10; ++run) accumulator.add(trajectory(1, {{0, 0}, {1, double(run)}, {2, double(run)}}));
    const Band band = accumulator.finish();
    ASSERT_EQ(band.times, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(band.points[0].mean, 0);
    EXPECT_EQ(band.points[0].high, 0);
    for (std::size_t g : {1, 2}) {
        EXPECT_DOUBLE_EQ(band.points[g].mean, 5.5);
        // The ten values 1..10 are sorted. The 5% quantile sits at position 0.05 * 9 = 0.45,
        // between 1 and 2, giving 1.45; likewise the 95% quantile gives 9.55.
        EXPECT_DOUBLE_EQ(band.points[g].low, 1 + 0.05 * 9);   // linear between sorted values
        EXPECT_DOUBLE_EQ(band.points[g].high, 1 + 0.95 * 9);
    }
}

TEST(Band, ValueAtAGridTimeIsTheLastChangeAtOrBeforeIt) {
    BandAccumulator accumulator(2, 1, 3.0, 4);
    // Points are laid out grid index times width plus variable. At time 1 the last change is the
    // one at 0.5, giving (6, 0). At time 2 the change at exactly 2 counts, giving (6, 1).
    accumulator.add(trajectory(2, {{0, 5, 0}, {0.5, 6, 0}, {2, 6, 1}, {2.5, 7, 1}, {3, 7, 1}}));
    const Band band = accumulator.finish();
    const double first[] = {5, 6, 6, 7};
    const double second[] = {0, 0, 1, 1};
    for (std::size_t g = 0; g < 4; ++g) {
        EXPECT_EQ(band.points[2 * g].mean, first[g]) << g;
        EXPECT_EQ(band.points[2 * g + 1].mean, second[g]) << g;
    }
}

TEST(PlotFormat, ChosenByExtension) {
    EXPECT_EQ(plotFormat("a.svg"), PlotFormat::Svg);
    // The extension is matched regardless of case.
    EXPECT_EQ(plotFormat("dir/A.PNG"), PlotFormat::Png);
    // An unknown extension, a bare name, a name that is only an extension, and no extension at all
    // are each a usage failure.
    for (const char* path : {"plot.pdf", "svg", ".svg", "plot"}) {
        try {
            plotFormat(path);
            ADD_FAILURE() << path;
        } catch (const Failure& e) {
            EXPECT_EQ(e.cause(), FailureCause::Usage);
        }
    }
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Plot : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so directory_ is read from the pattern afterwards.
        char pattern[] = "/tmp/quorvel-plot-test.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }
    void TearDown() override {
        // All three names are unlinked whatever the test wrote. rmdir then succeeds only if
        // nothing else was left in the directory.
        for (const char* name : {"/run.svg", "/band.png", "/none.svg"}) ::unlink((directory_ + name).c_str());
        ::rmdir(directory_.c_str());
    }
    PlotRequest request(const char* file) const {
        PlotRequest r;
        r.path = directory_ + file;
        r.title = "mapk-cascade: simulate 1 [<=200] { ERK, Raf_P }";
        r.names = {"ERK", "Raf_P"};
        r.horizon = 200;
        return r;
    }
    static bool haveGnuplot() { return std::system("command -v gnuplot >/dev/null 2>&1") == 0; }

    std::string directory_;
};

TEST_F(Plot, SvgOfOneRunHasTitleLegendAndAxes) {
    if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed";
    plotRun(request("/run.svg"), trajectory(2, {{0, 0, 5}, {10, 1, 5}, {200, 1, 4}}));
    const std::string svg = slurp(directory_ + "/run.svg");
    // The "<" of the title must appear escaped as &lt; in the SVG text.
    for (const char* text : {"<svg", "mapk-cascade: simulate 1 [&lt;=200] { ERK, Raf_P }", ">ERK<", ">Raf_P<",
                             "time (model time units)", ">level<"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;
}

TEST_F(Plot, PngOfABand) {
    if (!haveGnuplot()) GTEST_SKIP() << "gnuplot is not installed";
    BandAccumulator accumulator(2, 2, 200, 50);
    accumulator.add(trajectory(2, {{0, 0, 5}, {10, 1, 5}, {200, 1, 4}}));
    accumulator.add(trajectory(2, {{0, 0, 5}, {20, 2, 5}, {200, 2, 4}}));
    plotBand(request("/band.png"), accumulator.finish(), 2);
    // Bytes 1 to 3 of a PNG file's signature spell "PNG".
    EXPECT_EQ(slurp(directory_ + "/band.png").substr(1, 3), "PNG");
}

TEST_F(Plot, MissingGnuplotNamesThePackageAndWritesNothing) {
    PlotRequest r = request("/none.svg");
    // This names a program that does not exist. The failure must be an output failure naming the
    // gnuplot-nox package, and no plot file may be created.
    r.gnuplot = "quorvel-no-such-gnuplot";
    try {
        plotRun(r, trajectory(2, {{0, 0, 5}}));
        ADD_FAILURE() << "no failure";
    } catch (const Failure& e) {
        EXPECT_EQ(e.cause(), FailureCause::Output);
        EXPECT_NE(std::string(e.what()).find("gnuplot-nox"), std::string::npos) << e.what();
    }
    EXPECT_NE(::access(r.path.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace quorvel::stochastic
