/*
 * Parses the arguments, loads the model and compiles it into `held`, which is the caller's
 * VerifyKept when one is given. Without a query file it only checks the model and prints its size.
 * With one, it reads the queries, fills the run options from the arguments and the caller, and
 * either answers and prints every query or, with --shard, answers in silence and writes the
 * shard's runs to its partial file. Digests of the model and the queries are taken only for a
 * shard, from the loaded bytes before parsing. Failures are placed in the queries when their
 * position lies there, and in the model otherwise.
 */
#include "apps/quorvel-verify/run.h"

#include "apps/quorvel-verify/exit_status.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/diagnostic.h"
#include "base/failed_output.h"
#include "base/failure.h"
#include "base/job_fingerprint.h"
#include "base/version.h"
#include "base/partial_file.h"
#include "base/printable.h"
#include "base/replacing_file.h"
#include "base/shard.h"
#include "base/source.h"
#include "verify/answer/failed_conversion.h"
#include "verify/model/model_reader.h"
#include "verify/answer/query_reader.h"
#include "verify/exact/reachability.h"
#include "verify/answer/verification.h"
#include "verify/answer/verify_job.h"
#include "verify/stochastic/run_shards.h"
#include "apps/quorvel-verify/stochastic_arguments.h"

namespace quorvel {
namespace {

constexpr const char* program = "quorvel-verify";

const ProgramText text{
    program,
    "Usage: quorvel-verify MODEL.xml [QUERIES] [--trace] [--max-states N] [--stats]\n"
    "       [--method exact|runs|auto] [--precision P]\n"
    "       [--runs N] [--epsilon E] [--alpha A] [--seed S] [-j N] [--csv FILE] [--plot FILE]\n"
    "       [--shard I/N --partial FILE]\n",
    "Reads a model as quorvel writes it and answers its queries exactly.\n",
    "  MODEL.xml         the model (quorvel's standard output)\n"
    "  QUERIES           the queries, one per line (quorvel's standard error);\n"
    "                    without it the model is only read and checked\n",
    "Exit status: 0 every query answered (simulate and Pr by runs), 1 usage, 2 a\n"
    "file cannot be read, 3 not XML, 4 the model or a query is outside the subset,\n"
    "ill-typed, or fails to evaluate, 5 output or memory, 6 some query could not\n"
    "be answered exactly, 130 Ctrl-C stopped the stochastic runs (the answers\n"
    "printed cover the runs finished).\n",
};

// Built in help order: the exact options, then the stochastic ones, then the shard group.
std::vector<OptionSpec> optionSpecs() {
    std::vector<OptionSpec> options = {
        {"--trace", nullptr, nullptr, "print the shortest path for a satisfied E<> or a violated A[]"},
        {"--max-states", nullptr, "N", "store at most N states per query (default: about 2 GiB's worth)"},
        {"--stats", nullptr, nullptr, "print the states stored, their size and the time per query"},
        {"--method", nullptr, "M", "how Pr queries are answered: exact (over the reachable states),\n"
                                   "runs, or auto (default: exact when the states fit the budget)"},
        {"--precision", nullptr, "P", "the most an exact probability may be off (default 1e-9)"},
    };
    addStochasticOptions(options);
    // An entry without a name is the group's heading line in the help text.
    const OptionSpec shards[] = {
        {nullptr, nullptr, nullptr, "A job split over processes or machines (docs/cluster.md):"},
        {"--shard", nullptr, "I/N", "make only shard I's part (0 <= I < N) of every query's runs;\n"
                                    "quorvel-merge joins the N partial files into the answers"},
        {"--partial", nullptr, "FILE", "the shard's partial file (needed with --shard)"},
    };
    options.insert(options.end(), std::begin(shards), std::end(shards));
    return options;
}

struct Arguments {
    const char* model = nullptr;
    const char* queries = nullptr;
    verify::VerifyOptions options;
    stochastic::RunOptions runs;
    std::optional<Shard> shard;
    const char* partial = nullptr;
};

// The model's file name without folders and extension, for plot titles.
std::string modelName(const char* path) {
    std::string name = path;
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// Throws ArgumentError at what is wrong with the command line.
Arguments readArguments(const CommandLine& line) {
    Arguments a;
    for (const Argument& arg : line.arguments) {
        if (arg.is("--trace")) {
            a.options.trace = true;
        } else if (arg.is("--stats")) {
            a.options.stats = true;
        } else if (arg.is("--max-states")) {
            // strtoull would take "-3" and wrap it to a huge count, so a leading '-' is refused
            // separately. errno catches overflow, `*end` catches "1e6", and "0" is refused as not
            // positive.
            const std::string value = arg.value;
            char* end = nullptr;
            errno = 0;
            unsigned long long n = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || *end || errno || value[0] == '-' || n == 0)
                throw ArgumentError(arg.index, "--max-states needs a positive number, not " + quotedArgument(value));
            a.options.maxStates = static_cast<std::size_t>(n);
        } else if (arg.is("--shard")) {
            a.shard = parseShard(arg.value);
            // parseShard gives an empty optional for anything but I/N with 0 <= I < N <=
            // maxShards.
            if (!a.shard)
                throw ArgumentError(arg.index, "--shard needs I/N, two whole numbers with 0 <= I < N <= " +
                                                   std::to_string(maxShards) + ", not " + quotedArgument(arg.value));
        } else if (arg.is("--partial")) {
            if (!*arg.value) throw ArgumentError(arg.index, "--partial needs a file name");
            a.partial = arg.value;
        } else if (arg.is("--method")) {
            const std::string value = arg.value;
            if (value == "exact") a.options.method = verify::Method::Exact;
            else if (value == "runs") a.options.method = verify::Method::Runs;
            else if (value == "auto") a.options.method = verify::Method::Auto;
            else throw ArgumentError(arg.index, "--method is exact, runs or auto, not " + quotedArgument(value));
        } else if (arg.is("--precision")) {
            const std::string value = arg.value;
            char* end = nullptr;
            errno = 0;
            const double p = std::strtod(value.c_str(), &end);
            // Written as a negated range so that NaN, which strtod accepts from "nan" and which
            // fails every comparison, is refused too.
            if (value.empty() || *end || errno || !(p > 0 && p < 1))
                throw ArgumentError(arg.index, "--precision needs a number above 0 and below 1, not " + quotedArgument(value));
            a.options.precision = p;
        } else if (applyStochasticOption(arg, a.runs)) {
        } else if (!a.model) {
            a.model = arg.value;
        } else if (!a.queries) {
            a.queries = arg.value;
        } else {
            throw ArgumentError(arg.index, "one model and one query file at most; what is " +
                                               quotedArgument(arg.value) + "?");
        }
    }
    if (!a.model) throw ArgumentError(0, "no model file given");
    // Called after the loop so that it sees every stochastic option the line gave.
    checkStochasticOptions(line, a.runs);
    // Gives the index of the first occurrence, or 0 when the option is absent, so the error points
    // at the option concerned.
    auto at = [&](const char* name) {
        for (const Argument& arg : line.arguments)
            if (arg.is(name)) return arg.index;
        return 0;
    };
    // --shard and --partial come as a pair, and a shard must have queries to split.
    if (a.shard && !a.partial) throw ArgumentError(at("--shard"), "--shard needs --partial FILE, where the shard's runs go");
    if (a.partial && !a.shard) throw ArgumentError(at("--partial"), "--partial is the file of a shard: give --shard I/N too");
    if (a.shard && !a.queries)
        throw ArgumentError(at("--shard"), "--shard needs a query file: without queries there is no job to split");
    // The merge answers with the options the job's description carries
    // (verify/answer/verify_job.h); one it does not carry would be lost.
    // --stats is one: times measure one process, not the job.
    static const char* const carried[] = {"--trace", "--max-states", "--method", "--precision", "--delta", "--beta",
                                          "--summary", "--grid", "--runs", "--epsilon", "--alpha", "--seed",
                                          "--jobs", "--csv", "--plot", "--reach-runs", "--reach-firings",
                                          "--exact-only", "--shard", "--partial"};
    // Checked only for a shard, and only for options; for example, `--stats --shard 0/2` is
    // refused at --stats.
    for (const Argument& arg : line.arguments) {
        if (!a.shard || !arg.option) continue;
        if (std::none_of(std::begin(carried), std::end(carried), [&](const char* name) { return arg.is(name); }))
            throw ArgumentError(arg.index, std::string(arg.option->name) +
                                               " is not carried to the merge of a sharded job: run the job whole to use it");
    }
    return a;
}

// A shard answers the queries as the whole job would, printing nothing,
// and its runs go to its partial file, which appears only when whole.
int runShard(Arguments& args, const Source& model, const std::string& modelDigest, const Source& queries,
             const std::string& queriesDigest, const verify::Model& compiled, const std::vector<verify::Query>& list,
             std::ostream& err) {
    // The job text carries the digests and the options; its fingerprint in the header lets the
    // merge refuse a header edited after the fact.
    const verify::VerifyJob job =
        verify::describeJob(model, modelDigest, queries, queriesDigest, args.options, args.runs);
    PartialHeader header;
    header.program = verify::verifyProgram;
    header.build = quorvelVersion();
    header.shard = *args.shard;
    header.job = verify::jobText(job);
    header.fingerprint = jobFingerprint(verify::verifyProgram, header.job);
    ReplacingFile file(args.partial);
    PartialWriter writer(file.stream(), header);
    // options.runs points at args.runs, so setting the recorder here reaches the runs that
    // answerQueries makes.
    stochastic::ShardRecorder recorder(writer, *args.shard);
    args.runs.recorder = &recorder;
    // A stream with no buffer discards every answer, since a shard prints nothing.
    std::ostream nowhere(nullptr);
    const verify::Answers answers = verify::answerQueries(compiled, list, args.options, nowhere);
    // Returns before finish and commit, so an interrupted shard leaves no partial file behind.
    if (answers.interrupted) {
        report(err, program, nullptr, nullptr, Severity::Note,
               "interrupted: the shard's runs were not all made, and its partial file was not written");
        err.flush();
        return verifyInterruptedStatus;
    }
    // The partial is finished before the commit, so the file that appears is complete.
    writer.finish();
    file.commit();
    return 0;
}

}  // namespace

int runVerify(int argc, char** argv, std::ostream& out, std::ostream& err, std::atomic<int>* stop,
              std::uint64_t firingBudget, VerifyKept* kept) {
    // `own` is used only when no caller store is given, and is then released when the function
    // returns.
    VerifyKept own;
    VerifyKept& held = kept ? *kept : own;
    const std::vector<OptionSpec> options = optionSpecs();
    Arguments args;
    try {
        CommandLine line = readCommandLine(argc, argv, options);
        if (answerRequest(line, out, text, options))
            return out ? 0 : verifyStatus(FailureCause::Output);
        args = readArguments(line);
    } catch (const ArgumentError& e) {
        // Flushed first so that anything printed stays ahead of the usage message.
        out.flush();
        reportArgumentError(err, text, e);
        return verifyStatus(FailureCause::Usage);
    }

    Source model(args.model);
    std::optional<Source> queries;
    // Defaults to the model, so a failure with no position, or one outside the queries, is
    // reported against the model.
    auto fail = [&](const char* where, const std::string& message, int status) {
        out.flush();
        const Source* at = &model;
        if (queries && queries->contains(where)) at = &*queries;
        // Answers cut off by a failed write must not pass for all of them,
        // whatever else went wrong.
        report(err, program, at, where, Severity::Error,
               out ? message : message + withdrawOutput(out, "list of answers"));
        return status;
    };
    // Adds the system's reason when the stream recorded one, for example "No space left on
    // device".
    auto failedWrite = [&]() {
        const int error = outputError(out);
        std::string message = "cannot write the results";
        if (error) message += std::string(": ") + std::strerror(error);
        return fail(nullptr, message, verifyStatus(FailureCause::Output));
    };
    try {
        model.load();
        // Taken before the reader parses the bytes in place.
        const std::string modelDigest = args.shard ? fileDigest(model) : std::string();
        verify::refuseEmptyModel(model, args.queries);
        // Stored in `held`, so with the caller's VerifyKept the compiled model outlives this call.
        verify::Model& compiled = held.model.emplace(verify::readModel(model));
        // Without queries there is nothing to answer; only what the exact engine would refuse is
        // checked.
        if (!args.queries) {
            verify::refuseUnstorable(compiled);  // what the exact engine would refuse, without building it
            out << printable(model.path()) << ": the model is in the subset the built-in engine runs ("
                << compiled.processes.size() << " processes, " << compiled.transitions.size() << " transitions, "
                << compiled.variables.size() - compiled.processes.size() << " variables)\n";
            out.flush();
            return out ? 0 : failedWrite();
        }
        queries.emplace(args.queries);
        queries->load();
        const std::string queriesDigest = args.shard ? fileDigest(*queries) : std::string();
        // Kept in `held` beside the model, and read against the compiled model.
        std::vector<verify::Query>& list = held.queries = verify::readQueries(*queries, compiled);
        args.options.queryPath = printable(queries->path());
        // The stop flag and the firing budget come from the caller, not from the command line.
        args.runs.stop = stop;
        args.runs.firingBudget = firingBudget;
        args.runs.statistics = args.options.stats;
        args.options.grid = args.runs.grid;
        args.runs.modelName = modelName(args.model);
        // options.runs stays null unless the stochastic runs are enabled.
        if (args.runs.enabled) args.options.runs = &args.runs;
        // A shard takes over before anything is printed.
        if (args.shard) return runShard(args, model, modelDigest, *queries, queriesDigest, compiled, list, err);
        verify::Answers answers = verify::answerQueries(compiled, list, args.options, out);
        out.flush();
        // A failed write is reported before an interruption, so answers cut short are never left
        // passing for the full list.
        if (!out) return failedWrite();
        if (answers.interrupted) {
            report(err, program, nullptr, nullptr, Severity::Note,
                   "interrupted: the answers above cover the runs finished; the queries after them were not begun");
            err.flush();
            return verifyInterruptedStatus;
        }
        // Interruption (130) takes precedence over not-exact (6), which in turn takes precedence
        // over success.
        return answers.notExact ? verifyNotExactStatus : 0;
    } catch (const Failure& e) {
        return fail(e.where(), e.what(), verifyStatus(e.cause()));
    } catch (const std::bad_alloc&) {
        return fail(nullptr, "out of memory", verifyStatus(FailureCause::OutOfMemory));
    } catch (const std::exception& e) {
        return fail(nullptr, std::string("internal error: ") + e.what(), verifyStatus(FailureCause::Internal));
    }
}

}  // namespace quorvel
