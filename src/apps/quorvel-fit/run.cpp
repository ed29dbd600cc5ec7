/*
 * Runs quorvel-fit from argv to an exit status. The arguments become job inputs and the fit
 * problem is prepared from the network, the data and any tables. One of three paths follows. A
 * first-stage shard makes its block of the starts. A second-stage shard polishes the best of
 * earlier starts and makes its block of the profile walks. The whole fit prints a header line,
 * runs starts and profiles, and writes the summary and the output folder. Shards write nothing to
 * out, and their partial file only when nothing was interrupted. The stop flag is set to Running
 * around the long work and back to Idle after. Failures end with fitStatus of their cause, placed
 * in the files where they have a place.
 */
#include "apps/quorvel-fit/run.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apps/quorvel-fit/exit_status.h"
#include "base/command_line.h"
#include "base/diagnostic.h"
#include "base/failure.h"
#include "base/partial_file.h"
#include "base/replacing_file.h"
#include "base/shard.h"
#include "base/version.h"
#include "fit/fit_folder.h"
#include "fit/fit_job.h"
#include "fit/fit_records.h"
#include "fit/fit_problem.h"
#include "fit/fit_run.h"
#include "fit/fit_setup.h"
#include "verify/stochastic/run_options.h"

namespace quorvel {
namespace {

constexpr const char* program = "quorvel-fit";

const ProgramText text{
    program,
    "Usage: quorvel-fit NETWORK.xgmml --data MEASUREMENTS.tsv [--parameters PARAMETERS.tsv] [--fit ID]...\n"
    "       [--conditions CONDITIONS.tsv] [--condition NAME:CHANGES]... [--scale OBS] [--offset OBS]\n"
    "       [--simulator ssa|ode|exact] [--runs N] [--seed S] [--starts N] [--local sbplx|bobyqa]\n"
    "       [--global crs2|isres] [-j N] [--profiles|--no-profiles] [--out DIR] [--force]\n"
    "       [--shard I/N --partial FILE [--starts-from DIR]]\n",
    "Fits the network's parameters to measured time courses by maximum likelihood\n"
    "and tells, by profile likelihood, how well the data determine each.\n",
    "  NETWORK.xgmml     the network (2.x, or a 3.x export, imported in memory)\n",
    "Exit status: 0 fitted, 1 usage, 2 a file cannot be read, 3 not XML, 4 the\n"
    "network, a table or the data are not acceptable (or no point could be\n"
    "evaluated), 5 output or memory, 130 Ctrl-C stopped the fit (what was\n"
    "written is the best found so far).\n",
};

const std::vector<OptionSpec> options = {
    {"--data", nullptr, "FILE", "the measurements (wide: time, one column per node; or long: observableId,\n"
                                "simulationConditionId, time, measurement[, noiseParameters])"},
    {"--parameters", nullptr, "FILE", "the parameters table (parameterId, parameterScale, lowerBound,\n"
                                      "upperBound, nominalValue, estimate)"},
    {"--fit", nullptr, "ID", "fit this value too: log10 scale, bounds a factor 100 either side of\n"
                             "the network's value (repeatable)"},
    {"--conditions", nullptr, "FILE", "a conditions table (conditionId, then one column per value)"},
    {"--condition", nullptr, "NAME:CHANGES", "a condition, as in knockdown:MEK=2 (repeatable)"},
    {"--scale", nullptr, "OBS", "fit a scaling factor for this observable, or \"all\" (repeatable)"},
    {"--offset", nullptr, "OBS", "fit an offset for this observable, or \"all\" (repeatable)"},
    {"--simulator", nullptr, "NAME", "ssa: quorvel-verify's stochastic runs (default); ode: the\n"
                                     "mean-field ODE, solved by CVODE; exact: the exact mean over the\n"
                                     "reachable states, where they fit quorvel-verify's budget"},
    {"--runs", nullptr, "N", "runs per evaluation (default 1000)"},
    {"--seed", nullptr, "S", "the seed of the starts and of the runs' streams (default 1)"},
    {"--starts", nullptr, "N", "starts of the local search (default 20)"},
    {"--local", nullptr, "METHOD", "sbplx (default) or bobyqa"},
    {"--global", nullptr, "METHOD", "crs2 or isres before each local search (default none)"},
    {"--jobs", "-j", "N", "threads for the starts and profiles (default: the cores)"},
    {"--profiles", nullptr, nullptr, "profile every fitted parameter (default below 10 parameters)"},
    {"--no-profiles", nullptr, nullptr, "no profiles"},
    {"--out", nullptr, "DIR", "the output folder (default NETWORK-fit)"},
    {"--force", nullptr, nullptr, "write into a folder that is not empty"},
    {"--templates", nullptr, "DIR", "the converter's templates (default: the installed ones)"},
    {"--shard", nullptr, "I/N", "make only shard I's block (0 <= I < N) of the starts, for\n"
                                "quorvel-merge to finish the fit from (docs/cluster.md)"},
    {"--partial", nullptr, "FILE", "the shard's partial file (needed with --shard)"},
    {"--starts-from", nullptr, "DIR", "with --shard: make shard I's block of the profile walks instead,\n"
                                      "from the best of the starts' partial files in DIR"},
};

// The job inputs the fit reads, and beside them the settings that only steer this process: the
// thread count, with 0 meaning the cores until readArguments ends, and the shard options.
struct Arguments {
    fit::FitJobInputs job;
    unsigned threads = 0;
    std::optional<Shard> shard;
    std::string partial;
    std::string startsFrom;
};

std::uint64_t count(const Argument& a) { return wholeNumberArgument(a, false); }

Arguments readArguments(const CommandLine& line) {
    Arguments args;
    fit::FitJobInputs& a = args.job;
    bool network = false;
    for (const Argument& arg : line.arguments) {
        // The one operand is the network; a second one is rejected at its own index.
        if (!arg.option) {
            if (network) throw ArgumentError(arg.index, "one network at most; what is " + quotedArgument(arg.value) + "?");
            a.network = arg.value;
            network = true;
        } else if (arg.is("--data")) {
            a.data = arg.value;
        } else if (arg.is("--parameters")) {
            a.parameters = arg.value;
        } else if (arg.is("--conditions")) {
            a.conditions = arg.value;
        } else if (arg.is("--fit")) {
            // --fit and --condition keep their argument index alongside the value, so later checks
            // of them can point back at the argument.
            a.fit.emplace_back(arg.index, arg.value);
        } else if (arg.is("--condition")) {
            a.condition.emplace_back(arg.index, arg.value);
        } else if (arg.is("--scale")) {
            a.scaled.push_back(arg.value);
        } else if (arg.is("--offset")) {
            a.offset.push_back(arg.value);
        } else if (arg.is("--simulator")) {
            const std::string v = arg.value;
            // The simulator is checked against its three names here and kept as text.
            if (v != "ssa" && v != "ode" && v != "exact")
                throw ArgumentError(arg.index, "--simulator is ssa, ode or exact, not " + quotedArgument(v));
            a.simulator = v;
        } else if (arg.is("--runs")) {
            a.runs = count(arg);
        } else if (arg.is("--seed")) {
            a.seed = wholeNumberArgument(arg, true);
        } else if (arg.is("--starts")) {
            a.starts = count(arg);
        } else if (arg.is("--local")) {
            const std::string v = arg.value;
            if (v == "bobyqa") a.local = fit::LocalMethod::Bobyqa;
            else if (v == "sbplx") a.local = fit::LocalMethod::Sbplx;
            else throw ArgumentError(arg.index, "--local is bobyqa or sbplx, not " + quotedArgument(v));
        } else if (arg.is("--global")) {
            const std::string v = arg.value;
            if (v == "crs2") a.global = fit::GlobalMethod::Crs2;
            else if (v == "isres") a.global = fit::GlobalMethod::Isres;
            else throw ArgumentError(arg.index, "--global is crs2 or isres, not " + quotedArgument(v));
        } else if (arg.is("--jobs")) {
            // Capped at 1024: -j 5000 gives 1024 threads, and 0 is replaced by the core count
            // after the loop.
            args.threads = static_cast<unsigned>(std::min<std::uint64_t>(count(arg), 1024));
        } else if (arg.is("--profiles")) {
            // --profiles and --no-profiles set the same field, so whichever comes later wins.
            a.profiles = 1;
        } else if (arg.is("--no-profiles")) {
            a.profiles = 0;
        } else if (arg.is("--out")) {
            a.out = arg.value;
        } else if (arg.is("--force")) {
            a.force = true;
        } else if (arg.is("--templates")) {
            a.templates = arg.value;
        } else if (arg.is("--shard")) {
            // parseShard gives no value for text that is not a valid I/N, which becomes the usage
            // error.
            args.shard = parseShard(arg.value);
            if (!args.shard)
                throw ArgumentError(arg.index, "--shard needs I/N, two whole numbers with 0 <= I < N <= " +
                                                   std::to_string(maxShards) + ", not " + quotedArgument(arg.value));
        } else if (arg.is("--partial")) {
            // An empty value is rejected here, since an empty name is how the checks below tell
            // that --partial was not given.
            if (!*arg.value) throw ArgumentError(arg.index, "--partial needs a file name");
            args.partial = arg.value;
        } else if (arg.is("--starts-from")) {
            if (!*arg.value) throw ArgumentError(arg.index, "--starts-from needs a folder");
            args.startsFrom = arg.value;
        }
    }
    // These checks come after the loop, so the options may come in any order.
    if (!network) throw ArgumentError(0, "no network given");
    if (a.data.empty()) throw ArgumentError(0, "no data given (--data FILE)");
    if (a.parameters.empty() && a.fit.empty()) throw ArgumentError(0, "nothing to fit: give --parameters FILE or --fit ID");
    // The index of the first argument with that name, or 0 when it was not given, so that a
    // pairing error points at the option.
    auto at = [&](const char* name) {
        for (const Argument& arg : line.arguments)
            if (arg.is(name)) return arg.index;
        return 0;
    };
    // A shard and its partial file must come together, and --starts-from needs both a shard and
    // profiles.
    if (args.shard && args.partial.empty())
        throw ArgumentError(at("--shard"), "--shard needs --partial FILE, where the shard's starts go");
    if (!args.partial.empty() && !args.shard)
        throw ArgumentError(at("--partial"), "--partial is the file of a shard: give --shard I/N too");
    if (!args.startsFrom.empty() && !args.shard)
        throw ArgumentError(at("--starts-from"), "--starts-from makes a shard of the profiles: give --shard I/N too");
    if (!args.startsFrom.empty() && a.profiles == 0)
        throw ArgumentError(at("--starts-from"), "--starts-from makes a shard of the profiles, and --no-profiles asks for none");
    // hardware_concurrency may report 0, and the max keeps at least one thread.
    if (args.threads == 0) args.threads = std::max(1u, std::thread::hardware_concurrency());
    return args;
}

// The shard's partial file, whole or not at all.
int writePartial(const Arguments& args, const fit::FitJob& job, const std::vector<std::string>& records) {
    // The header names the program, the build, the shard, and the job with its fingerprint, so
    // that a partial file can be matched to its job.
    PartialHeader header;
    header.program = fit::fitProgram;
    header.build = quorvelVersion();
    header.shard = *args.shard;
    header.job = fit::fitJobText(job);
    header.fingerprint = fit::fitJobFingerprint(header.job);
    ReplacingFile file(args.partial);
    PartialWriter writer(file.stream(), header);
    for (const std::string& record : records) writer.record(record);
    // Finished and then committed: a run that throws before the commit leaves no partial file
    // behind.
    writer.finish();
    file.commit();
    return 0;
}

// A shard makes its block of the starts as the whole fit makes them,
// prints nothing, and its starts go to its partial file, which appears
// only when whole.
int runShard(const Arguments& args, const fit::FitJob& job, const fit::FitSetup& setup, std::ostream& err,
             std::atomic<int>* stop) {
    // This shard's range of start indices out of all the starts asked for.
    const ItemBlock block = shardBlock(args.job.starts, *args.shard);
    fit::FitOptions options;
    options.starts.starts = args.job.starts;
    options.starts.seed = args.job.seed;
    options.starts.local = args.job.local;
    options.starts.global = args.job.global;
    options.starts.threads = args.threads;
    // The options describe the whole fit, and begin and end narrow it to the block, so each start
    // is made as the whole fit would make it.
    options.starts.begin = static_cast<std::size_t>(block.begin);
    options.starts.end = static_cast<std::size_t>(block.end);
    // Running while the starts run, so that Ctrl-C stops them rather than the process; back to
    // Idle once they return.
    if (stop) stop->store(stochastic::Running);
    const fit::FitStarts made = fit::runFitStarts(*setup.problem, options, stop);
    if (stop) stop->store(stochastic::Idle);
    // Interrupted when fewer starts came back than the block holds, such as 3 of a block of 5, or
    // when any start that came back was itself stopped.
    bool interrupted = made.starts.size() < block.size();
    for (const fit::StartResult& s : made.starts) interrupted = interrupted || s.result.interrupted;
    if (interrupted) {
        report(err, program, nullptr, nullptr, Severity::Note,
               "interrupted: the shard's starts were not all made, and its partial file was not written");
        err.flush();
        return fitInterruptedStatus;
    }
    return writePartial(args, job, fit::fitShardRecords(made, setup.problem->counts()));
}

// A shard of the second stage: the best of the first stage's starts,
// polished as the merge polishes it, then its block of the profile walks.
int runWalkShard(const Arguments& args, fit::FitJob& job, fit::FitSetup& setup, std::ostream& err,
                 std::atomic<int>* stop) {
    // Walks exist only when the setup profiles, so a shard of them without profiles is a usage
    // failure.
    if (!setup.profiles)
        throw Failure(FailureCause::Usage, "--starts-from makes a shard of the profiles, and this fit has none "
                                           "(more than 9 parameters: give --profiles)");
    // The folder's hash goes into the job, so the walk shard's header names the starts it was made
    // from.
    fit::StartsFolder starts = fit::readStartsFolder(setup.starts, args.startsFrom, job);
    job.startsFrom = args.startsFrom;
    job.startsHash = starts.hash;
    const fit::FitProblem& problem = *setup.problem;
    fit::FitOptions options;
    options.starts.starts = args.job.starts;
    options.starts.seed = args.job.seed;
    options.starts.local = args.job.local;
    options.starts.global = args.job.global;
    options.starts.threads = args.threads;
    options.profiles = true;
    if (stop) stop->store(stochastic::Running);
    // The starts of all the first-stage shards, gathered into one set as a single run would have
    // made them.
    fit::FitStarts made = fit::gatherStarts(problem, args.job, starts.parts, setup.starts);
    // The shard counts its own evaluations: the starts' are their shards'.
    const fit::EvaluationCounts& counts = problem.counts();
    // A snapshot before polishing and walking. The differences taken at the end are this shard's
    // own work: 1200 evaluations before and 1500 after give 300.
    const std::uint64_t before[] = {counts.evaluations, counts.failures, counts.simulatorNanos, counts.conversionNanos};
    // Only the notes added after this point go into the partial file; earlier ones belong to the
    // starts.
    const std::size_t notesBefore = made.notes.size();
    fit::FitResult best = fit::bestOfStarts(problem, options, std::move(made), stop);
    // The number of walks follows from the number of parameters in the best point, and the shard
    // takes its block of them.
    job.walks = fit::profileWalks(best.best.size());
    const ItemBlock block = shardBlock(job.walks, *args.shard);
    std::vector<fit::ProfileWalk> walks;
    // No walks are made when the polishing was stopped, since they would start from an unfinished
    // best point.
    if (!best.interrupted) walks = fit::runProfileWalks(problem, options, best, block, stop);
    if (stop) stop->store(stochastic::Idle);
    // Interrupted when the polishing or any walk was stopped; then no partial file is written.
    bool interrupted = best.interrupted;
    for (const fit::ProfileWalk& w : walks) interrupted = interrupted || w.interrupted;
    if (interrupted) {
        report(err, program, nullptr, nullptr, Severity::Note,
               "interrupted: the shard's walks were not all made, and its partial file was not written");
        err.flush();
        return fitInterruptedStatus;
    }
    const std::vector<std::string> notes(best.notes.begin() + static_cast<std::ptrdiff_t>(notesBefore), best.notes.end());
    fit::EvaluationCounts own;
    own.evaluations = counts.evaluations - before[0];
    own.failures = counts.failures - before[1];
    own.simulatorNanos = counts.simulatorNanos - before[2];
    own.conversionNanos = counts.conversionNanos - before[3];
    return writePartial(args, job, fit::walkShardRecords(walks, block.begin, notes, own));
}

}  // namespace

int runFit(int argc, char** argv, std::ostream& out, std::ostream& err, std::atomic<int>* stop) {
    Arguments args;
    try {
        CommandLine line = readCommandLine(argc, argv, options);
        if (answerRequest(line, out, text, options)) return out ? 0 : fitStatus(FailureCause::Output);
        args = readArguments(line);
    } catch (const ArgumentError& e) {
        out.flush();
        reportArgumentError(err, text, e);
        return fitStatus(FailureCause::Usage);
    }

    // Built before the try, so that fail can use it to place messages in the files whatever
    // throws.
    fit::FitSetup setup(args.job.network);
    auto fail = [&](const char* given, const std::string& message, int status) {
        out.flush();
        // The failure's pointer is mapped into the files, and holding gives the source it falls
        // in.
        const char* where = setup.placeInFile(given);
        report(err, program, setup.holding(where), where, Severity::Error, message);
        return status;
    };
    try {
        // The files hashed before they are read, so that a shard's job
        // names the bytes it fitted.
        fit::FitJob job = args.shard ? fit::describeFitJob(args.job) : fit::FitJob{};
        fit::prepareFit(setup, args.job);
        // Checked first, since a walk shard also has --shard and would otherwise be taken for a
        // shard of the starts.
        if (args.shard && !args.startsFrom.empty()) return runWalkShard(args, job, setup, err, stop);
        if (args.shard) return runShard(args, job, setup, err, stop);
        const fit::FitProblem& problem = *setup.problem;
        const fit::FitJobInputs& in = args.job;
        // Prepared before any fitting, so anything it throws ends the run before the starts begin.
        fit::prepareFolder(setup.dir, in.force);

        fit::FitOptions fitOptions;
        fitOptions.starts.starts = in.starts;
        fitOptions.starts.seed = in.seed;
        fitOptions.starts.local = in.local;
        fitOptions.starts.global = in.global;
        fitOptions.starts.threads = args.threads;
        fitOptions.profiles = setup.profiles;
        const MeasuredData& measured = *setup.measured;
        // The run and seed part appears only for ssa, and the "after" part only when a global
        // method is chosen.
        out << program << ": " << in.network << ": " << measured.measurements.size() << " measurements of "
            << measured.observables.size() << " observables in " << problem.conditionIds().size() << " conditions, "
            << setup.fitted << " fitted parameters; simulator " << problem.inputs().simulator->name()
            << (in.simulator == "ssa" ? " (" + std::to_string(in.runs) + " runs, seed " + std::to_string(in.seed) + ")" : "")
            << ", " << in.starts << " starts (" << fit::methodName(in.local)
            << (in.global == fit::GlobalMethod::None ? "" : std::string(" after ") + fit::methodName(in.global))
            << ") on " << args.threads << " threads\n";
        out.flush();

        if (stop) stop->store(stochastic::Running);
        const fit::FitResult result = fit::runFit(problem, fitOptions, stop);
        // Taken before the flag goes back to Idle.
        const bool interrupted = result.interrupted;
        if (stop) stop->store(stochastic::Idle);

        // The summary and the folder are written even when interrupted: they hold the best found
        // so far.
        fit::writeSummary(out, problem, result);
        for (const std::string& note : result.notes)
            report(err, program, nullptr, nullptr, Severity::Note, "an evaluation failed and counts as infinite: " + note);
        out.flush();
        fit::writeFitFolder(setup.dir, setup.name, problem, result);
        out << fit::folderListing(setup.dir, setup.name, result) << '\n';
        out.flush();
        // A lost summary outranks the interruption, so the status is the output one.
        if (!out) return fail(nullptr, "cannot write the summary", fitStatus(FailureCause::Output));
        // Everything has been written by now; status 130 says that it is the best found before
        // Ctrl-C.
        if (interrupted) {
            report(err, program, nullptr, nullptr, Severity::Note,
                   "interrupted: the results are the best found so far (" + std::to_string(result.starts.size()) +
                       " of " + std::to_string(result.startsAsked) + " starts finished" +
                       (fitOptions.profiles && result.profiles.empty() ? ", no profiles" : "") + ")");
            return fitInterruptedStatus;
        }
        return 0;
    } catch (const ArgumentError& e) {
        out.flush();
        reportArgumentError(err, text, e);
        return fitStatus(FailureCause::Usage);
    } catch (const Failure& e) {
        return fail(e.where(), e.what(), fitStatus(e.cause()));
    } catch (const std::bad_alloc&) {
        return fail(nullptr, "out of memory", fitStatus(FailureCause::OutOfMemory));
    } catch (const std::exception& e) {
        return fail(nullptr, std::string("internal error: ") + e.what(), fitStatus(FailureCause::Internal));
    }
}

}  // namespace quorvel
