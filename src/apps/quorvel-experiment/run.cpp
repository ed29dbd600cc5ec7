/*
 * Runs quorvel-experiment from argv to an exit status. The arguments and Setup are prepared first.
 * Then either a shard writes its block of every condition's runs to a partial file, or each
 * condition is run or solved in turn and the results go into an output folder. A condition's model
 * is built just before it runs and reset right after, so one compiled model is held at a time. A
 * stop flag shared with the signal handler ends the loop with status 130 and nothing written.
 * Failures end with experimentStatus of their cause, reported at their place in the network when
 * they have one.
 */
#include "apps/quorvel-experiment/run.h"

#include "experiment/experiment_arguments.h"
#include "apps/quorvel-experiment/exit_status.h"
#include "experiment/experiment_setup.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/diagnostic.h"
#include "base/failed_output.h"
#include "base/failure.h"
#include "base/partial_file.h"
#include "base/printable.h"
#include "base/replacing_file.h"
#include "base/shard.h"
#include "base/version.h"
#include "experiment/exact_condition.h"
#include "experiment/condition_runs.h"
#include "experiment/data_fit.h"
#include "experiment/mean_field_runs.h"
#include "experiment/experiment_job.h"
#include "experiment/experiment_output.h"
#include "experiment/experiment_result.h"
#include "experiment/experiment_shard.h"
#include "experiment/observables.h"
#include "experiment/output_folder.h"
#include "experiment/plots.h"
#include "experiment/result_tables.h"
#include "experiment/runs_csv.h"
#include "verify/stochastic/run_options.h"
#include "xml/xml.h"

namespace quorvel {
namespace {

constexpr const char* program = "quorvel-experiment";

const ProgramText text{
    program,
    "Usage: quorvel-experiment NETWORK.xgmml [--out DIR] [--until T] [--runs N] [--seed S] [-j N]\n"
    "       [--grid N] [--threshold NAME>=L] [--format json] [--csv] [options]\n",
    "Runs a network many times and writes tables and plots of what it does: summary.tsv\n"
    "(mean, sd and quantiles per node on a time grid), readouts.tsv (peak, its time, the\n"
    "time to half of it, the final mean, the mean maximum) and time-course plots.\n",
    "  NETWORK.xgmml     the network; it is never changed\n",
    "Exit status: 0 written, 1 usage, 2 a file cannot be read, 3 not XML, 4 the network\n"
    "cannot be converted or run, 5 output or memory, 130 Ctrl-C stopped the runs\n"
    "(nothing was written).\n",
};

// "1 run" and otherwise the plural, as in "0 runs" or "40 runs".
std::string runsText(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " run" : " runs"); }

// A shard makes its block of every condition's runs, writing nothing but
// its partial file, which appears only when whole.
int runShard(const ExperimentArguments& args, Setup& setup, const experiment::ExperimentResult& result,
             const experiment::RunPlan& plan, std::ostream& err) {
    // The job's text goes into the header together with its fingerprint, so that the partial file
    // names the job it belongs to.
    const experiment::ExperimentJob job = experiment::describeJob(args);
    PartialHeader header;
    header.program = experiment::experimentProgram;
    header.build = quorvelVersion();
    header.shard = *args.shard;
    header.job = experiment::jobText(job);
    header.fingerprint = experiment::jobFingerprint(header.job);
    ReplacingFile file(args.partial);
    PartialWriter writer(file.stream(), header);
    std::vector<std::int32_t> levels;
    // One level entry per observable, in the observables' order, as runCondition takes them.
    for (const auto& o : setup.observables) levels.push_back(o.levels);
    // Reused as the buffer for every record the shard writes.
    std::string line;
    for (std::size_t c = 0; c < setup.conditions.size(); ++c) {
        PlannedCondition& condition = setup.conditions[c];
        setup.buildModel(condition);
        experiment::RunSink sink;
        // Without --csv the sink stays empty; with it, each run's values go into the partial file
        // as a run record of this condition.
        if (args.csv)
            sink = [&](std::uint64_t run, const std::vector<std::int32_t>& values) {
                experiment::runRecord(line, c, run, values);
                writer.record(line);
            };
        experiment::RunPlan own = experiment::conditionPlan(plan, result, condition);
        // The condition keeps the whole plan's run count, but only this shard's block of those
        // runs is made.
        own.block = shardBlock(plan.runs, *args.shard);
        const experiment::ConditionRuns made =
            experiment::runCondition(condition.model->compiled, condition.slots, levels, own, condition.name, sink);
        // Released once its runs are made, before the next condition's model is built.
        condition.model.reset();
        // Returning here skips finish and commit, so no partial file appears for an interrupted
        // shard.
        if (made.interrupted) {
            report(err, program, nullptr, nullptr, Severity::Note,
                   "interrupted: the shard's runs were not all made, and its partial file was not written");
            err.flush();
            return experimentInterruptedStatus;
        }
        // The condition's summary record follows its run records.
        experiment::conditionRecord(line, c, condition.name, plan.runs, *own.block, made);
        writer.record(line);
    }
    // Finished and then committed: the file appears only once all conditions are in it.
    writer.finish();
    file.commit();
    return 0;
}

}  // namespace

int runExperiment(int argc, char** argv, std::ostream& out, std::ostream& err, std::atomic<int>* stop,
                  std::atomic<bool>* running) {
    // From the start a Ctrl-C stops the experiment rather than the process,
    // so that the hidden folder, once made, goes with it.
    struct Running {
        std::atomic<bool>* flag;
        explicit Running(std::atomic<bool>* f) : flag(f) {
            if (flag) flag->store(true);
        }
        ~Running() {
            if (flag) flag->store(false);
        }
    } marked(running);
    const std::vector<OptionSpec> options = experimentOptions();
    ExperimentArguments args;
    Setup setup;
    // Whatever is pending on out is flushed first, so that it comes out before the usage error.
    auto argumentError = [&](const ArgumentError& e) {
        out.flush();
        reportArgumentError(err, text, e);
        return experimentStatus(FailureCause::Usage);
    };
    try {
        CommandLine line = readCommandLine(argc, argv, options);
        if (answerRequest(line, out, text, options)) return out ? 0 : experimentStatus(FailureCause::Output);
        args = readExperimentArguments(line);
        // Only the ssa simulator makes runs, so --csv with any other simulator is a usage error at
        // --simulator.
        if (args.simulator != "ssa" && args.csv)
            throw ArgumentError(args.simulatorIndex, "--simulator " + args.simulator + " makes no runs for --csv to write");
        // A non-zero index means --max-states was given.
        if (args.maxStatesIndex && args.simulator != "exact")
            throw ArgumentError(args.maxStatesIndex, "--max-states bounds the states of --simulator exact, which is not chosen");
    } catch (const ArgumentError& e) {
        return argumentError(e);
    }

    // The failure's pointer is mapped into the file. When no source holds that place, the imported
    // source stands in if it is loaded, so that the message still names a file.
    auto fail = [&](const char* given, const std::string& message, int status) {
        out.flush();
        const char* where = setup.placeInFile(given);
        const Source* at = setup.sourceOf(where);
        if (!at && setup.file && setup.file->import.source.loaded()) at = &setup.file->import.source;
        report(err, program, at, where, Severity::Error, message);
        return status;
    };
    auto interrupted = [&](const std::string& what) {
        out.flush();
        report(err, program, nullptr, nullptr, Severity::Note, "interrupted: " + what + "; nothing was written");
        return experimentInterruptedStatus;
    };
    try {
        try {
            // A false return means the stop flag ended preparation.
            if (!prepareExperiment(args, setup, stop, args.threads)) return interrupted("before the runs began");
        } catch (const ArgumentError& e) {
            return argumentError(e);
        }
        experiment::ExperimentResult result = experiment::beginResult(args, setup);
        experiment::RunPlan plan = experiment::runPlan(args, setup, result);
        plan.stop = stop;
        plan.progressFd = 2;
        // A shard writes only its partial file, so it returns before any output folder is looked
        // at.
        if (args.shard) return runShard(args, setup, result, plan, err);

        const std::string outPath = experiment::outputPath(args, result);
        try {
            experiment::checkOutputFolder(outPath, args.force);
        } catch (const Failure& e) {
            // Only a usage failure about the folder becomes an argument error at --out; any other
            // cause is rethrown to the outer handlers.
            if (e.cause() != FailureCause::Usage) throw;
            return argumentError(ArgumentError(args.outIndex, e.what()));
        }
        experiment::checkPlotter(args);
        std::vector<std::int32_t> levels;
        for (const auto& o : result.observables) levels.push_back(o.levels);

        // The folder is made only when the runs need it for runs.csv, else
        // once they are done.
        std::optional<experiment::OutputFolder> folder;
        // These three exist only with --csv, since runs.csv must be open while the runs are made.
        std::optional<ReplacingFile> csvFile;
        std::optional<experiment::RunsCsv> csv;
        if (args.csv) {
            folder.emplace(outPath, args.force);
            csvFile.emplace(folder->file("runs.csv"));
            csv.emplace(csvFile->stream(), result.observables, result.times, result.gridPoints, result.unit);
        }
        for (PlannedCondition& c : setup.conditions) {
            setup.buildModel(c);
            // Solved conditions are not stopped from inside, so the stop flag is checked before
            // each one instead; the count tells how many were solved.
            if (result.meanField || result.exact) {
                if (stop && stop->load() == stochastic::Stopping)
                    return interrupted(std::to_string(result.conditions.size()) + " of " +
                                       std::to_string(setup.conditions.size()) + " conditions solved");
                // As long in real time as the reference's.
                std::vector<double> times = plan.grid;
                // Grid times scale by the unit's factor over the condition's seconds per unit:
                // with a factor of 60 and 30 seconds per unit, grid time 10 becomes 20.
                for (double& t : times) t *= result.unit.factor / c.secondsPerUnit;
                // An empty runs entry, since nothing is run for a solved condition.
                experiment::ConditionResult r{c.name, c.scan, experiment::ConditionRuns{experiment::LevelStatistics({}, 0)}, {}, {}, {}};
                if (result.exact)
                    r.exact = experiment::solveExactly(c.model->compiled, result.observables, times,
                                                       plan.until * result.unit.factor / c.secondsPerUnit,
                                                       result.thresholds, args.maxStates, c.name,
                                                       startOf(c.model->document->first_node()));
                else
                    r.meanField = experiment::solveCondition(c.model->compiled, result.observables, times);
                result.conditions.push_back(std::move(r));
                c.model.reset();
                continue;
            }
            experiment::RunSink sink;
            // Each run's values go straight to runs.csv under the condition's name.
            if (csv)
                sink = [&](std::uint64_t run, const std::vector<std::int32_t>& values) { csv->write(c.name, run, values); };
            const experiment::RunPlan own = experiment::conditionPlan(plan, result, c);
            result.conditions.push_back(experiment::ConditionResult{
                c.name, c.scan, experiment::runCondition(c.model->compiled, c.slots, levels, own, c.name, sink), {}, {}, {}});
            c.model.reset();
            const experiment::ConditionResult& last = result.conditions.back();
            // An interrupted condition ends the experiment at once, so no later condition begins
            // and no folder is committed.
            if (!last.runs.interrupted) continue;
            std::string finished;
            // Every name but the last, which is the condition that was stopped.
            for (std::size_t i = 0; i + 1 < result.conditions.size(); ++i)
                finished += (i ? ", " : "") + result.conditions[i].name;
            // For example: "finished a, b; c stopped after 40 runs of 1000; 2 not begun".
            return interrupted((finished.empty() ? "no condition finished" : "finished " + finished) + "; " + last.name +
                               " stopped after " + runsText(last.runs.runsDone) + " of " + std::to_string(plan.runs) +
                               "; " + std::to_string(setup.conditions.size() - result.conditions.size()) + " not begun");
        }
        experiment::addReadouts(result);
        // Without --csv the folder is first made here, once every condition is done.
        if (!folder) folder.emplace(outPath, args.force);

        if (csvFile) {
            try {
                // runs.csv is committed before the other results, and its failure is rethrown as a
                // write failure of the folder naming runs.csv.
                csvFile->commit();
            } catch (const Failure& e) {
                throw experiment::writeFailure(*folder, "runs.csv", e);
            }
        }
        experiment::writeResults(*folder, result, setup, args);
        // Committed only after all results are written; the summary printed next describes the
        // committed folder.
        folder->commit();
        experiment::printSummary(out, result, plan, *folder);
        out.flush();
        // The folder is already committed here, yet a summary lost on stdout still ends with the
        // output status.
        if (!out) {
            const Failure f = outputFailure(out, "the summary to standard output");
            return fail(nullptr, f.what(), experimentStatus(FailureCause::Output));
        }
        return 0;
    } catch (const Failure& e) {
        return fail(e.where(), e.what(), experimentStatus(e.cause()));
    } catch (const std::bad_alloc&) {
        return fail(nullptr, "out of memory", experimentStatus(FailureCause::OutOfMemory));
    } catch (const std::exception& e) {
        return fail(nullptr, std::string("internal error: ") + e.what(), experimentStatus(FailureCause::Internal));
    }
}

}  // namespace quorvel
