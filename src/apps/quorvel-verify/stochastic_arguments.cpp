/*
 * Reads the stochastic-run options into stochastic::RunOptions and checks each value as it is
 * read. addStochasticOptions appends the option table that parsing and help are built from.
 * applyStochasticOption is tried on each Argument and returns false for any it does not own, so
 * the caller can pass those on. checkStochasticOptions runs once after every argument is applied,
 * because it checks combinations (plot with the ODE simulator, epsilon with alpha) that no single
 * option shows. Every bad value becomes an ArgumentError carrying that argument's index.
 */
#include "apps/quorvel-verify/stochastic_arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>

#include "base/failure.h"
#include "verify/stochastic/plot_writer.h"
#include "verify/stochastic/run_count.h"

namespace quorvel {
namespace {

// wholeNumberArgument rejects signs, trailing text and overflow, and rejects zero unless
// zeroAllowed is set.
std::uint64_t count(const Argument& a, bool zeroAllowed) { return wholeNumberArgument(a, zeroAllowed); }

std::uint64_t runCount(const Argument& a, bool zeroAllowed) {
    const std::uint64_t n = count(a, zeroAllowed);
    // A run count above stochastic::maxRuns is refused here, at the argument, rather than when a
    // query runs.
    if (n > stochastic::maxRuns)
        throw ArgumentError(a.index, std::string(a.option->name) + " " + a.value + " is more runs than the most one query may make (" +
                                         std::to_string(stochastic::maxRuns) + ")");
    return n;
}

std::string shortNumber(double x) {
    char text[32];
    // Three significant digits keep the message short: 0.0123456 prints as "0.0123" and 1234567 as
    // "1.23e+06".
    std::snprintf(text, sizeof text, "%.3g", x);
    return text;
}

double fraction(const Argument& a) {
    const char* text = a.value;
    const char* name = a.option->name;
    const std::string value = text;
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(text, &end);
    // The empty check is needed because strtod on "" leaves end at the terminating byte, so *end
    // alone would pass it. errno catches out-of-range values. The negated comparison also rejects
    // a parsed "nan", since both comparisons with NaN are false. 0 and 1 themselves are refused.
    if (value.empty() || *end || errno || !(x > 0 && x < 1))
        throw ArgumentError(a.index, std::string(name) + " needs a number between 0 and 1, not " + quotedArgument(value));
    return x;
}

}  // namespace

void addStochasticOptions(std::vector<OptionSpec>& options) {
    // The entry with no name is a heading; writeHelp closes the program's own group with --help
    // and --version before it. Help texts with '\n' are indented to the help column on each
    // continuation line.
    const OptionSpec stochastic[] = {
        {nullptr, nullptr, nullptr, "Stochastic runs (simulate and Pr queries; an E<> whose search ran out):"},
        {"--runs", nullptr, "N", "runs for each Pr query and for the E<> fallback\n"
                                 "(default: chosen from --epsilon and --alpha; 100 for E<>)"},
        {"--epsilon", nullptr, "E", "wanted half-width of a probability's interval (default 0.05)"},
        {"--alpha", nullptr, "A", "1 - the interval's confidence (default 0.05: 95%)"},
        {"--delta", nullptr, "D", "a Pr(...) >= P test's indifference region, P - D to P + D (default 0.01)"},
        {"--beta", nullptr, "B", "a Pr(...) >= P test's chance of accepting a false hypothesis\n"
                                 "(default 0.05; --alpha: of rejecting a true one)"},
        {"--seed", nullptr, "S", "the random seed (default 1); the same seed gives the same output"},
        {"--jobs", "-j", "N", "spread runs over N threads (default 1; 0: one per core);\n"
                              "the results do not depend on N"},
        {"--summary", nullptr, nullptr, "simulate prints per expression the mean, standard deviation and\n"
                                        "5, 25, 50, 75, 95% quantiles on a grid, not every run"},
        {"--grid", nullptr, "N", "the summary's times, from 0 to the bound (default 21)"},
        {"--csv", nullptr, "FILE", "write every run of a simulate query as rows run,time,e1,e2,..."},
        {"--plot", nullptr, "FILE", "plot a simulate query to FILE.svg or FILE.png (needs gnuplot,\n"
                                    "Debian package gnuplot-nox); N > 1 runs: mean and 5-95% band"},
        {"--reach-runs", nullptr, "N", "runs tried for an E<> whose exact search ran out (default 100;\n"
                                       "0: none)"},
        {"--reach-firings", nullptr, "N", "firings per such run at most (default 1000000)"},
        {"--exact-only", nullptr, nullptr, "make no runs: simulate and Pr queries are not checked"},
        {"--simulator", nullptr, "NAME", "ssa (default): stochastic runs; ode: simulate queries answered\n"
                                         "by the mean-field ODE's trajectory, Pr queries not checked"},
    };
    options.insert(options.end(), std::begin(stochastic), std::end(stochastic));
}

// Positional arguments have no option, so every a.is() is false and they return false here. A
// repeated option overwrites the earlier value, so the last one wins.
bool applyStochasticOption(const Argument& a, stochastic::RunOptions& options) {
    if (a.is("--exact-only")) {
        options.enabled = false;
    } else if (a.is("--runs")) {
        // Zero is refused because runs == 0 is what checkStochasticOptions reads as "not given,
        // choose from --epsilon and --alpha".
        options.runs = runCount(a, false);
    } else if (a.is("--epsilon")) {
        options.epsilon = fraction(a);
    } else if (a.is("--alpha")) {
        options.alpha = fraction(a);
    } else if (a.is("--delta")) {
        options.delta = fraction(a);
    } else if (a.is("--beta")) {
        options.beta = fraction(a);
    } else if (a.is("--seed")) {
        options.seed = count(a, true);
    } else if (a.is("--jobs")) {
        std::uint64_t n = count(a, true);
        // hardware_concurrency may itself return 0 when the core count is unknown; that case
        // becomes one thread below.
        if (n == 0) n = std::thread::hardware_concurrency();
        // Clamped to 1..256, so -j 1000 gives 256 threads.
        options.threads = static_cast<unsigned>(n == 0 ? 1 : n > 256 ? 256 : n);
    } else if (a.is("--summary")) {
        options.summary = true;
    } else if (a.is("--grid")) {
        const std::uint64_t n = count(a, false);
        // count already refuses zero; this narrows the count further to 2..100000.
        if (n < 2 || n > 100000) throw ArgumentError(a.index, "--grid needs 2 to 100000 times, not " + quotedArgument(a.value));
        options.grid = static_cast<std::size_t>(n);
    } else if (a.is("--csv")) {
        // An empty value comes from a spelling such as --csv= or an empty next argument.
        if (!*a.value) throw ArgumentError(a.index, "--csv needs a file name");
        options.csvPath = a.value;
    } else if (a.is("--plot")) {
        if (!*a.value) throw ArgumentError(a.index, "--plot needs a file name");
        try {
            // Called only to check the name; any Failure it throws is rethrown as an ArgumentError
            // pointing at this argument.
            stochastic::plotFormat(a.value);
        } catch (const Failure& e) {
            throw ArgumentError(a.index, e.what());
        }
        options.plotPath = a.value;
    } else if (a.is("--reach-runs")) {
        options.reachRuns = runCount(a, true);
        // --reach-runs 0 is allowed and turns the E<> fallback off.
        options.reachByRuns = options.reachRuns > 0;
    } else if (a.is("--simulator")) {
        const std::string name = a.value;
        if (name != "ssa" && name != "ode")
            throw ArgumentError(a.index, "--simulator needs ssa or ode, not " + quotedArgument(name));
        // "ssa" sets meanField back to false, so the last --simulator given decides.
        options.meanField = name == "ode";
    } else if (a.is("--reach-firings")) {
        options.reachFirings = count(a, false);
    } else {
        return false;
    }
    return true;
}

void checkStochasticOptions(const CommandLine& line, const stochastic::RunOptions& options) {
    // The plot draws runs: of the ODE's trajectory the CSV has every point.
    if (options.meanField && !options.plotPath.empty()) {
        // The arguments are searched only to find the --plot's index for the error.
        for (const Argument& a : line.arguments)
            if (a.is("--plot"))
                throw ArgumentError(a.index, "--plot draws runs, and --simulator ode makes none: write its "
                                             "trajectory with --csv");
    }
    // With --runs the precision sets no count, and with --exact-only nothing runs.
    if (options.runs || !options.enabled) return;
    // When runsForPrecision gives a nonzero count, the precision can be met; otherwise the error
    // below quotes runsNeeded's figure.
    if (stochastic::runsForPrecision(options.epsilon, options.alpha)) return;
    // at stays 0 when neither option was given, so the defaults alone are at fault;
    // reportArgumentError then names no argument. Otherwise the loop keeps the last --epsilon or
    // --alpha.
    int at = 0;
    for (const Argument& a : line.arguments)
        if (a.is("--epsilon") || a.is("--alpha")) at = a.index;
    throw ArgumentError(at, "--epsilon " + shortNumber(options.epsilon) + " with --alpha " + shortNumber(options.alpha) +
                                " needs " + shortNumber(stochastic::runsNeeded(options.epsilon, options.alpha)) +
                                " runs of each Pr query, more than the most one query may make (" +
                                std::to_string(stochastic::maxRuns) + "): raise --epsilon or --alpha, or give --runs");
}

}  // namespace quorvel
