// quorvel-verify --simulator ode: simulate queries answered by one
// trajectory of the mean-field ODE, said to be the ODE's, the levels those
// solveMeanField gives; Pr queries left unchecked; the CSV of the
// trajectory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/source.h"
#include "verify/answer/mean_field_answer.h"
#include "verify/answer/query_reader.h"
#include "verify/answer/verification.h"
#include "verify/ode/mean_field_solution.h"
#include "verify/stochastic/number_text.h"
#include "verify_support.h"

namespace quorvel::verify::test {
namespace {

TEST(SimulatorOde, SimulateQueriesGetTheOdesTrajectory) {
    auto loaded = loadModel(readFile(std::string(QUORVEL_SOURCE_DIR) + "/examples/mapk-cascade.xml"));
    // Three queries, one per line of model.q: a simulate of two variables up to time 100, a Pr
    // query, and a simulate of the sum ERK + MEK. The expected output below names each by that
    // line.
    const std::string text = "simulate 1000 [<=100] { ERK, MKP3 }\nPr[<=10](<> ERK > 0)\nsimulate 1 [<=50] { ERK + MEK }\n";
    Source source("model.q");
    source.assign(text.data(), text.size());
    const std::vector<Query> queries = readQueries(source, loaded->model);

    // The process id in the directory name keeps concurrent runs of this test from writing the
    // same CSV file.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quorvel-ode-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    stochastic::RunOptions runs;
    // meanField makes answerQueries follow the ODE instead of making stochastic runs, and csvPath
    // is where it writes the trajectory.
    runs.meanField = true;
    runs.csvPath = (dir / "ode.csv").string();
    VerifyOptions options;
    options.queryPath = "model.q";
    options.runs = &runs;
    std::ostringstream out;
    const Answers answers = answerQueries(loaded->model, queries, options, out);
    // All three queries are counted as stochastic and none as not exact, though the answer checks
    // only the first.
    EXPECT_EQ(answers.stochastic, 3u);
    EXPECT_EQ(answers.notExact, 0u);

    std::vector<double> times;
    // The grid the answer is expected to use: meanFieldGridSteps + 1 evenly spaced times from 0 to
    // 100. The expected text below says 200 steps, so the times go 0, 0.5, 1, ..., 100.
    for (std::size_t i = 0; i <= meanFieldGridSteps; ++i) times.push_back(100.0 * static_cast<double>(i) / meanFieldGridSteps);
    const ode::OdeSolution s = ode::solveMeanField(loaded->model, times, ode::OdeOptions{});
    const auto erk = static_cast<std::size_t>(s.column("ERK"));
    // A simulate answer prints the variable's name, then "[0]:" for the single trajectory, then
    // one (time,level) pair per grid time, each number formatted by numberText.
    std::string erkLine = "ERK:\n[0]:";
    for (std::size_t t = 0; t < times.size(); ++t)
        erkLine += " (" + stochastic::numberText(times[t]) + "," + stochastic::numberText(s.level(t, erk)) + ")";
    std::string mkp3Line = "MKP3:\n[0]:";
    // MKP3 is expected to stay at 5 at every grid time.
    for (double t : times) mkp3Line += " (" + stochastic::numberText(t) + ",5)";

    // Formula 1 gets the note that the query's 1000 runs are not made, then both trajectories.
    // Formulas 2 and 3 each get the reason they are not checked.
    EXPECT_EQ(out.str(),
              "Verifying formula 1 at model.q:1\n"
              " -- Mean-field ODE, not runs: one deterministic trajectory of continuous levels up to time 100, on a "
              "grid of 200 steps (the query's 1000 runs are not made).\n" +
                  erkLine + "\n" + mkp3Line +
                  "\n"
                  "Verifying formula 2 at model.q:2\n"
                  " -- Not checked: Pr queries need stochastic runs; the mean-field ODE (--simulator ode) gives no "
                  "probabilities.\n"
                  "Verifying formula 3 at model.q:3\n"
                  " -- Not checked: the mean-field ODE follows levels, and ERK + MEK is not one; its runs need "
                  "--simulator ssa.\n");

    // The CSV: the header, then run 0 at every time of the grid.
    const std::string csv = readFile(runs.csvPath);
    // The header is run and time, then the first simulate query's variables in their order.
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "run,time,ERK,MKP3");
    // One newline ends the header and one ends each grid row, so there are times.size() + 1 of
    // them.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), static_cast<long>(times.size()) + 1);
    // The leading newline anchors the match at a row start: run 0 at time 100, with ERK's last ODE
    // level and MKP3 at 5.
    EXPECT_NE(csv.find("\n0,100," + stochastic::numberText(s.level(times.size() - 1, erk)) + ",5\n"), std::string::npos);
    // A failed EXPECT does not stop the test, so the directory is removed even when a check above
    // fails.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quorvel::verify::test
