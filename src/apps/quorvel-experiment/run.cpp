#include "apps/quorvel-experiment/run.h"

#include "apps/quorvel-experiment/arguments.h"
#include "apps/quorvel-experiment/exit_status.h"
#include "apps/quorvel-experiment/setup.h"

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
#include "base/printable.h"
#include "base/replacing_file.h"
#include "experiment/exact_condition.h"
#include "experiment/condition_runs.h"
#include "experiment/data_fit.h"
#include "experiment/mean_field_runs.h"
#include "experiment/experiment_result.h"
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

// The network's file name without folders and extension.
std::string baseName(const std::string& path) {
    std::string name = path;
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::string runsText(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " run" : " runs"); }

// A failure to write one of the folder's files, named by where it would
// have gone rather than by the hidden folder.
Failure writeFailure(const experiment::OutputFolder& folder, const std::string& name, const Failure& e) {
    std::string message = "cannot write " + folder.path() + "/" + name;
    if (e.error()) message += std::string(": ") + std::strerror(e.error());
    return Failure(FailureCause::Output, message, nullptr, e.error());
}

void writeTable(experiment::OutputFolder& folder, const std::string& name,
                void (*write)(std::ostream&, const experiment::ExperimentResult&),
                const experiment::ExperimentResult& result) {
    try {
        ReplacingFile file(folder.file(name));
        write(file.stream(), result);
        file.commit();
    } catch (const Failure& e) {
        if (e.cause() != FailureCause::Output) throw;
        throw writeFailure(folder, name, e);
    }
}

// A scanned value's name as a file name's part.
std::string fileWord(const std::string& name) {
    std::string word;
    for (char c : name) word += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
    return word;
}

void drawPlots(experiment::OutputFolder& folder, const experiment::ExperimentResult& result,
               const std::vector<experiment::MeasuredSeries>& data, const std::string& gnuplot) {
    using experiment::Drawing;
    for (Drawing d : {Drawing::Svg, Drawing::Png}) {
        const std::string name = std::string("timecourses.") + (d == Drawing::Svg ? "svg" : "png");
        experiment::drawPlot(gnuplot, experiment::timeCourseScript(result, data, d), folder.file(name), name);
    }
    const std::vector<std::string> scanned = experiment::scannedNames(result);
    for (std::size_t s = 0; s < scanned.size(); ++s) {
        for (Drawing d : {Drawing::Svg, Drawing::Png}) {
            const std::string name = "dose-response-" + fileWord(scanned[s]) + (d == Drawing::Svg ? ".svg" : ".png");
            experiment::drawPlot(gnuplot, experiment::doseResponseScript(result, s, d), folder.file(name), name);
        }
    }
}

// The readouts of the exact mean at the sampling times.
experiment::Readout exactReadout(const experiment::ExactCondition& c, std::size_t observable,
                                 const std::vector<double>& times, const std::vector<std::size_t>& points) {
    std::vector<double> mean(times.size());
    for (std::size_t p = 0; p < times.size(); ++p) mean[p] = c.at(observable, p).mean;
    return experiment::exactReadout(mean, times, points, c.thresholds[observable], c.thresholdErrors[observable]);
}

void printSummary(std::ostream& out, const experiment::ExperimentResult& result, const experiment::RunPlan& plan,
                  const experiment::OutputFolder& folder) {
    out << result.network << ": " << result.conditions.size()
        << (result.conditions.size() == 1 ? " condition" : " conditions") << ", "
        << (result.meanField ? std::string("the mean-field ODE")
            : result.exact   ? std::string("the exact distribution")
                             : runsText(plan.runs) + " each")
        << " up to " << experiment::tableNumber(plan.until * result.unit.factor) << " " << result.unit.name;
    if (!result.meanField && !result.exact) out << " (seed " << plan.seed << ")";
    out << "\n";
    // A few nodes per condition: the tables hold the rest.
    const std::size_t shown = std::min<std::size_t>(result.observables.size(), 6);
    for (const experiment::ConditionResult& c : result.conditions) {
        out << "  " << c.name << ":";
        for (std::size_t o = 0; o < shown; ++o) {
            const experiment::Readout& r = c.readouts[o];
            out << (o ? "," : "") << " " << result.observables[o].label << " peak "
                << experiment::tableNumber(r.peak) << " at " << experiment::tableNumber(r.peakTime * result.unit.factor);
            if (r.pThreshold && result.meanField)
                out << (*r.pThreshold > 0 ? " (reaches " : " (stays below ") << result.thresholds[o]->level << ")";
            else if (r.pThreshold)
                out << " (>= " << result.thresholds[o]->level << " with p " << experiment::tableNumber(*r.pThreshold)
                    << ")";
        }
        if (shown < result.observables.size()) out << ", ... (" << result.observables.size() - shown << " more)";
        out << "\n";
    }
    out << "Written to " << folder.path() << "/:";
    for (const std::string& name : folder.names()) out << " " << name;
    out << "\n";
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
    auto argumentError = [&](const ArgumentError& e) {
        out.flush();
        reportArgumentError(err, text, e);
        return experimentStatus(FailureCause::Usage);
    };
    try {
        CommandLine line = readCommandLine(argc, argv, options);
        if (answerRequest(line, out, text, options)) return out ? 0 : experimentStatus(FailureCause::Output);
        args = readExperimentArguments(line);
        if (args.simulator != "ssa" && args.csv)
            throw ArgumentError(args.simulatorIndex, "--simulator " + args.simulator + " makes no runs for --csv to write");
        if (args.maxStatesIndex && args.simulator != "exact")
            throw ArgumentError(args.maxStatesIndex, "--max-states bounds the states of --simulator exact, which is not chosen");
    } catch (const ArgumentError& e) {
        return argumentError(e);
    }

    auto fail = [&](const char* where, const std::string& message, int status) {
        out.flush();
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
            if (!prepareExperiment(args, setup, stop)) return interrupted("before the runs began");
        } catch (const ArgumentError& e) {
            return argumentError(e);
        }
        experiment::ExperimentResult result;
        result.network = baseName(args.network);
        result.seed = args.seed;
        result.unit = setup.unit;
        result.observables = setup.observables;
        result.thresholds = setup.thresholds;
        result.meanField = args.simulator == "ode";
        result.exact = args.simulator == "exact";

        experiment::RunPlan plan;
        plan.until = setup.until;
        plan.runs = args.runs;
        plan.seed = args.seed;
        plan.threads = args.threads;
        plan.grid = experiment::samplingTimes(experiment::timeGrid(plan.until, args.grid), setup.data, result.gridPoints);
        plan.stop = stop;
        plan.progressFd = 2;
        result.times = plan.grid;

        const std::string outPath = args.out.empty() ? result.network + "-experiment" : args.out;
        try {
            experiment::checkOutputFolder(outPath, args.force);
        } catch (const Failure& e) {
            if (e.cause() != FailureCause::Usage) throw;
            return argumentError(ArgumentError(args.outIndex, e.what()));
        }
        if (args.plots && !experiment::canRun(args.gnuplot))
            throw Failure(FailureCause::Output, "cannot draw the plots: " + args.gnuplot +
                                                    " is not installed (install the Debian package gnuplot-nox), "
                                                    "or give --no-plots for the tables alone");
        std::vector<std::int32_t> levels;
        for (const auto& o : result.observables) levels.push_back(o.levels);

        // The folder is made only when the runs need it for runs.csv, else
        // once they are done.
        std::optional<experiment::OutputFolder> folder;
        std::optional<ReplacingFile> csvFile;
        std::optional<experiment::RunsCsv> csv;
        if (args.csv) {
            folder.emplace(outPath, args.force);
            csvFile.emplace(folder->file("runs.csv"));
            csv.emplace(csvFile->stream(), result.observables, result.times, result.gridPoints, result.unit);
        }
        for (PlannedCondition& c : setup.conditions) {
            setup.buildModel(c);
            if (result.meanField || result.exact) {
                if (stop && stop->load() == stochastic::Stopping)
                    return interrupted(std::to_string(result.conditions.size()) + " of " +
                                       std::to_string(setup.conditions.size()) + " conditions solved");
                // As long in real time as the reference's.
                std::vector<double> times = plan.grid;
                for (double& t : times) t *= result.unit.factor / c.secondsPerUnit;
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
            if (csv)
                sink = [&](std::uint64_t run, const std::vector<std::int32_t>& values) { csv->write(c.name, run, values); };
            // As long in real time as the reference's runs.
            experiment::RunPlan own = plan;
            const double scale = result.unit.factor / c.secondsPerUnit;
            if (scale != 1) {
                own.until = plan.until * scale;
                for (double& t : own.grid) t *= scale;
            }
            result.conditions.push_back(experiment::ConditionResult{
                c.name, c.scan, experiment::runCondition(c.model->compiled, c.slots, levels, own, c.name, sink), {}, {}, {}});
            c.model.reset();
            const experiment::ConditionResult& last = result.conditions.back();
            if (!last.runs.interrupted) continue;
            std::string finished;
            for (std::size_t i = 0; i + 1 < result.conditions.size(); ++i)
                finished += (i ? ", " : "") + result.conditions[i].name;
            return interrupted((finished.empty() ? "no condition finished" : "finished " + finished) + "; " + last.name +
                               " stopped after " + runsText(last.runs.runsDone) + " of " + std::to_string(plan.runs) +
                               "; " + std::to_string(setup.conditions.size() - result.conditions.size()) + " not begun");
        }
        for (experiment::ConditionResult& c : result.conditions)
            for (std::size_t o = 0; o < result.observables.size(); ++o)
                c.readouts.push_back(
                    c.exact ? exactReadout(*c.exact, o, result.times, result.gridPoints)
                    : result.meanField
                        ? experiment::meanFieldReadout(c.meanField, result.observables.size(), o, result.times,
                                                       result.gridPoints, result.thresholds[o])
                        : experiment::readout(c.runs.statistics, o, result.times, result.gridPoints, result.thresholds[o]));
        if (!folder) folder.emplace(outPath, args.force);

        if (csvFile) {
            try {
                csvFile->commit();
            } catch (const Failure& e) {
                throw writeFailure(*folder, "runs.csv", e);
            }
        }
        writeTable(*folder, "summary.tsv", experiment::writeSummary, result);
        writeTable(*folder, "readouts.tsv", experiment::writeReadouts, result);
        if (args.json) writeTable(*folder, "readouts.json", experiment::writeReadoutsJson, result);
        if (!setup.data.empty()) {
            const std::vector<experiment::DataFit> fits = experiment::fitData(result, result.times, setup.data);
            try {
                ReplacingFile file(folder->file("fit.tsv"));
                experiment::writeFit(file.stream(), result, fits);
                file.commit();
            } catch (const Failure& e) {
                if (e.cause() != FailureCause::Output) throw;
                throw writeFailure(*folder, "fit.tsv", e);
            }
        }
        if (args.plots) drawPlots(*folder, result, setup.data, args.gnuplot);
        folder->commit();
        printSummary(out, result, plan, *folder);
        out.flush();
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
