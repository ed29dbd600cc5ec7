/*
 * Lists the experiment command's options for help and parsing, and turns a parsed command line
 * into ExperimentArguments. readExperimentArguments checks each option's value as it comes. It
 * takes the single argument that no option branch claims as the network. After the loop it checks
 * how the options combine: a shard needs a partial file and the reverse, and only ssa may be
 * sharded. It then records jobWords: the options as written, minus --jobs, --shard and --partial,
 * followed by "--" and the network. These words do not differ between the shards or thread counts
 * of one job.
 */
#include "experiment/experiment_arguments.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "verify/stochastic/run_count.h"

namespace quorvel {
namespace {

// zeroAllowed says whether 0 passes; the checks themselves are wholeNumberArgument's.
std::uint64_t count(const Argument& a, bool zeroAllowed) { return wholeNumberArgument(a, zeroAllowed); }

// The whole text must be a number: trailing characters leave *end nonzero. The empty check is
// needed because strtod on "" consumes nothing and still leaves *end at the terminator. An
// overflow like "1e999" sets errno; "inf" fails isfinite. !(x > 0) refuses 0, negatives and NaN
// alike.
double positive(const Argument& a) {
    const std::string value = a.value;
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(a.value, &end);
    if (value.empty() || *end || errno || !std::isfinite(x) || !(x > 0))
        throw ArgumentError(a.index, std::string(a.option->name) + " needs a positive number, not " + quotedArgument(value));
    return x;
}

// Splits at the first ">=": "MEK>=5" gives the name "MEK" and the level 5. An empty name or no
// ">=" at all is refused.
NamedArgument threshold(const Argument& a) {
    const std::string value = a.value;
    const std::size_t at = value.find(">=");
    if (at == std::string::npos || at == 0)
        throw ArgumentError(a.index, "--threshold needs NAME>=LEVEL, not " + quotedArgument(value));
    const std::string level = value.substr(at + 2);
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(level.c_str(), &end, 10);
    // strtol would accept a leading '+' or space, so these are refused here. Levels are kept
    // between 0 and INT_MAX so the cast to int32 below cannot overflow.
    if (level.empty() || *end || errno || n < 0 || n > INT_MAX || level[0] == '+' || level[0] == ' ')
        throw ArgumentError(a.index, "--threshold needs a whole level of 0 or more after >=, not " + quotedArgument(level));
    return NamedArgument{value.substr(0, at), static_cast<std::int32_t>(n), a.index};
}

}  // namespace

// Entries with no name carry only a heading text; --gnuplot is listed with no help text.
std::vector<OptionSpec> experimentOptions() {
    return {
        {"--out", nullptr, "DIR", "write the tables and plots into DIR (default: NETWORK-experiment)"},
        {"--force", nullptr, nullptr, "write into an existing folder that is not empty"},
        {"--templates", nullptr, "DIR", "the converter's templates (default: the installed ones)"},
        {nullptr, nullptr, nullptr, "Conditions:"},
        {"--set", nullptr, "CHANGE", "change a value in every condition: MEK=0, MEK.levels=20,\n"
                                     "e14.k=0.05, e14.k*=2, graph.timeScaleFactor=60 (repeatable)"},
        {"--condition", nullptr, "NAME:CHANGE[,CHANGE...]", "a condition besides the reference (repeatable)"},
        {"--conditions", nullptr, "FILE", "conditions from a table (TSV: conditionId, then one column\n"
                                          "per value)"},
        {"--scan", nullptr, "NAME=FROM:TO:N:log|lin", "one condition per point (repeatable: a grid)"},
        {"--data", nullptr, "FILE", "measured data, drawn on the plots and compared in fit.tsv"},
        {nullptr, nullptr, nullptr, "Runs:"},
        {"--until", nullptr, "T", "run up to model time T (default: the network's horizon, 200)"},
        {"--runs", nullptr, "N", "runs per condition (default 1000)"},
        {"--seed", nullptr, "S", "the random seed (default 1); run i of every condition draws the\n"
                                 "same stream, whatever -j"},
        {"--jobs", "-j", "N", "spread the runs over N threads (default 1; 0: one per core)"},
        {"--simulator", nullptr, "NAME", "ssa: stochastic runs (default); ode: the mean-field ODE\n(docs/model.md), continuous levels, no runs; exact: the exact\ndistribution over the reachable states, no runs"},
        {"--max-states", nullptr, "N", "--simulator exact: the most states a condition may have\n(default: quorvel-verify's, about 2 GiB's worth)"},
        {nullptr, nullptr, nullptr, "Tables and plots:"},
        {"--observe", nullptr, "NAME", "a node to report (repeatable; default: every node)"},
        {"--grid", nullptr, "N", "time points of the tables, both ends included (default 200)"},
        {"--threshold", nullptr, "NAME>=L", "add the probability that NAME reaches level L by T\n"
                                            "(repeatable, one per node)"},
        {"--time-unit", nullptr, "model", "show times in model time units"},
        {"--format", nullptr, "FORMAT", "json: also write readouts.json"},
        {"--csv", nullptr, nullptr, "also write every run on the grid to runs.csv"},
        {"--no-plots", nullptr, nullptr, "write no plots (they need gnuplot)"},
        {"--gnuplot", nullptr, "PROGRAM", nullptr},
        {nullptr, nullptr, nullptr, "Shards (docs/cluster.md):"},
        {"--shard", nullptr, "I/N", "make only shard I's part (0 <= I < N) of every condition's runs;\n"
                                    "quorvel-merge joins the N partial files into the folder"},
        {"--partial", nullptr, "FILE", "the shard's partial file (needed with --shard)"},
    };
}

ExperimentArguments readExperimentArguments(const CommandLine& line) {
    ExperimentArguments a;
    bool haveNetwork = false;
    // The positions of --shard and --partial are kept so the combination checks after the loop can
    // point at the right argument.
    int shardIndex = 0, partialIndex = 0;
    for (const Argument& arg : line.arguments) {
        if (arg.is("--out")) {
            // `!*arg.value` tests for an empty value; several options below refuse one the same
            // way.
            if (!*arg.value) throw ArgumentError(arg.index, "--out needs a folder name");
            a.out = arg.value;
            a.outIndex = arg.index;
        } else if (arg.is("--force")) {
            a.force = true;
        } else if (arg.is("--until")) {
            a.until = positive(arg);
        } else if (arg.is("--runs")) {
            a.runs = count(arg, false);
            // --runs must be at least 1 and at most stochastic::maxRuns.
            if (a.runs > stochastic::maxRuns)
                throw ArgumentError(arg.index, "--runs " + std::string(arg.value) + " is more runs than one condition may make (" +
                                                   std::to_string(stochastic::maxRuns) + ")");
        } else if (arg.is("--seed")) {
            a.seed = count(arg, true);
        } else if (arg.is("--jobs")) {
            std::uint64_t n = count(arg, true);
            // -j 0 asks for one thread per core. hardware_concurrency may itself report 0, which
            // becomes 1, and any count is capped at 256: -j 1000 gives 256 threads.
            if (n == 0) n = std::thread::hardware_concurrency();
            a.threads = static_cast<unsigned>(n == 0 ? 1 : n > 256 ? 256 : n);
        } else if (arg.is("--simulator")) {
            a.simulator = arg.value;
            a.simulatorIndex = arg.index;
            if (a.simulator != "ssa" && a.simulator != "ode" && a.simulator != "exact")
                throw ArgumentError(arg.index, "--simulator is ssa, ode or exact, not " + quotedArgument(arg.value));
        } else if (arg.is("--max-states")) {
            // The count is capped at SIZE_MAX where size_t is narrower than 64 bits.
            a.maxStates = static_cast<std::size_t>(std::min<std::uint64_t>(count(arg, false), SIZE_MAX));
            a.maxStatesIndex = arg.index;
        } else if (arg.is("--observe")) {
            if (!*arg.value) throw ArgumentError(arg.index, "--observe needs a node's name");
            a.observe.push_back(NamedArgument{arg.value, 0, arg.index});
        } else if (arg.is("--grid")) {
            const std::uint64_t n = count(arg, false);
            // The grid includes both ends, so it needs at least 2 points; more than 100000 is
            // refused.
            if (n < 2 || n > 100000)
                throw ArgumentError(arg.index, "--grid needs 2 to 100000 points, not " + quotedArgument(arg.value));
            a.grid = static_cast<std::size_t>(n);
        } else if (arg.is("--threshold")) {
            a.thresholds.push_back(threshold(arg));
        } else if (arg.is("--time-unit")) {
            if (std::string(arg.value) != "model")
                throw ArgumentError(arg.index, "--time-unit takes only model, not " + quotedArgument(arg.value));
            a.modelTime = true;
        } else if (arg.is("--format")) {
            const std::string f = arg.value;
            if (f != "json" && f != "tsv") throw ArgumentError(arg.index, "--format is tsv or json, not " + quotedArgument(f));
            // tsv is accepted but only leaves json off.
            a.json = f == "json";
        } else if (arg.is("--csv")) {
            a.csv = true;
        } else if (arg.is("--no-plots")) {
            a.plots = false;
        } else if (arg.is("--set")) {
            // Changes, conditions and scans are kept as raw text with their argument's position;
            // their level field stays 0.
            a.sets.push_back(NamedArgument{arg.value, 0, arg.index});
        } else if (arg.is("--condition")) {
            a.conditions.push_back(NamedArgument{arg.value, 0, arg.index});
        } else if (arg.is("--conditions")) {
            if (!*arg.value) throw ArgumentError(arg.index, "--conditions needs a file name");
            a.conditionTables.push_back(NamedArgument{arg.value, 0, arg.index});
        } else if (arg.is("--scan")) {
            a.scans.push_back(NamedArgument{arg.value, 0, arg.index});
        } else if (arg.is("--data")) {
            if (!*arg.value) throw ArgumentError(arg.index, "--data needs a file name");
            a.data.push_back(NamedArgument{arg.value, 0, arg.index});
        } else if (arg.is("--templates")) {
            if (!*arg.value) throw ArgumentError(arg.index, "--templates needs a folder");
            a.templates = arg.value;
        } else if (arg.is("--gnuplot")) {
            a.gnuplot = arg.value;
        } else if (arg.is("--shard")) {
            // parseShard yields nothing for a malformed I/N or one out of range, as the message
            // below spells out.
            a.shard = parseShard(arg.value);
            if (!a.shard)
                throw ArgumentError(arg.index, "--shard needs I/N, two whole numbers with 0 <= I < N <= " +
                                                   std::to_string(maxShards) + ", not " + quotedArgument(arg.value));
            shardIndex = arg.index;
        } else if (arg.is("--partial")) {
            if (!*arg.value) throw ArgumentError(arg.index, "--partial needs a file name");
            a.partial = arg.value;
            partialIndex = arg.index;
        } else if (!haveNetwork) {
            if (!*arg.value) throw ArgumentError(arg.index, "the network's file name is empty");
            a.network = arg.value;
            haveNetwork = true;
        } else {
            throw ArgumentError(arg.index, "one network at most; what is " + quotedArgument(arg.value) + "?");
        }
    }
    // Index 0 points at no particular argument, since the network is what is missing.
    if (!haveNetwork) throw ArgumentError(0, "no network given");
    if (a.shard && a.partial.empty())
        throw ArgumentError(shardIndex, "--shard needs --partial FILE, where the shard's runs go");
    if (!a.partial.empty() && !a.shard)
        throw ArgumentError(partialIndex, "--partial is the file of a shard: give --shard I/N too");
    // The ODE and the exact distribution are one deterministic solution
    // per condition, no runs to split: a shard of them would be the whole job.
    if (a.shard && a.simulator != "ssa")
        throw ArgumentError(a.simulatorIndex, "--simulator " + a.simulator +
                                                  " makes no runs to split into shards: run the job whole");
    // A second pass over the arguments, after every check has passed, builds jobWords.
    for (const Argument& arg : line.arguments) {
        // Arguments without an option, such as the network, are skipped here; the network is added
        // after "--" below.
        if (!arg.option) continue;
        if (arg.is("--jobs") || arg.is("--shard") || arg.is("--partial")) continue;
        // An option with a value is written as NAME=VALUE, like "--until=50"; a flag such as
        // --force as its name alone.
        a.jobWords.push_back(std::string(arg.option->name) + (arg.option->value ? std::string("=") + arg.value : ""));
    }
    a.jobWords.push_back("--");
    a.jobWords.push_back(a.network);
    return a;
}

}  // namespace quorvel
