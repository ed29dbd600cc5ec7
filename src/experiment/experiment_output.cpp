/*
 * Holds the final stage of an experiment, shared by runs made here and runs merged from shards.
 * beginResult fixes names and sampling times, and runPlan and conditionPlan derive how each
 * condition runs. Once conditions hold their runs, ODE levels or exact distributions, addReadouts
 * fills the readouts. writeResults writes the tables, the fit and the plots into the output
 * folder, and printSummary reports to standard output. Each table goes through a ReplacingFile
 * committed only after it is fully written, and writeFailure renames output failures after the
 * folder's visible path.
 */
#include "experiment/experiment_output.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/replacing_file.h"
#include "experiment/data_fit.h"
#include "experiment/plots.h"
#include "experiment/result_tables.h"

namespace quorvel::experiment {
namespace {

// The network's file name without folders and extension.
std::string baseName(const std::string& path) {
    // Example: "models/toggle.v2.xml" loses "models/" and then only the last extension, giving
    // "toggle.v2".
    std::string name = path;
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    // dot > 0 keeps a name whose only dot is its first character, so ".net" stays ".net".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::string runsText(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " run" : " runs"); }

void writeTable(OutputFolder& folder, const std::string& name, void (*write)(std::ostream&, const ExperimentResult&),
                const ExperimentResult& result) {
    // Only Output failures are rewritten with the file's name. Any other cause, such as a Content
    // failure raised while writing, passes through unchanged.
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
    // Letters, digits, '.' and '-' are kept and every other character becomes '_', so "e14.k"
    // stays "e14.k" and "a b/c" becomes "a_b_c". The cast to unsigned char keeps std::isalnum
    // defined for bytes above 127.
    for (char c : name) word += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
    return word;
}

void drawPlots(OutputFolder& folder, const ExperimentResult& result, const std::vector<MeasuredSeries>& data,
               const std::string& gnuplot) {
    // Each plot is drawn twice, as SVG and as PNG, each from its own script.
    for (Drawing d : {Drawing::Svg, Drawing::Png}) {
        const std::string name = std::string("timecourses.") + (d == Drawing::Svg ? "svg" : "png");
        drawPlot(gnuplot, timeCourseScript(result, data, d), folder.file(name), name);
    }
    const std::vector<std::string> scanned = scannedNames(result);
    // One pair of dose-response plots is drawn per scanned value, and s selects that value in
    // doseResponseScript.
    for (std::size_t s = 0; s < scanned.size(); ++s) {
        for (Drawing d : {Drawing::Svg, Drawing::Png}) {
            const std::string name = "dose-response-" + fileWord(scanned[s]) + (d == Drawing::Svg ? ".svg" : ".png");
            drawPlot(gnuplot, doseResponseScript(result, s, d), folder.file(name), name);
        }
    }
}

// The readouts of the exact mean at the sampling times.
Readout exactReadout(const ExactCondition& c, std::size_t observable, const std::vector<double>& times,
                     const std::vector<std::size_t>& points) {
    // The mean is taken at every sampling time, measured-data times included. The points argument
    // then picks the grid's among them.
    std::vector<double> mean(times.size());
    for (std::size_t p = 0; p < times.size(); ++p) mean[p] = c.at(observable, p).mean;
    // The qualified name reaches the overload that takes the mean vector and the threshold, so
    // overload resolution does not choose this local function again.
    return experiment::exactReadout(mean, times, points, c.thresholds[observable], c.thresholdErrors[observable]);
}

}  // namespace

ExperimentResult beginResult(const ExperimentArguments& args, const Setup& setup) {
    ExperimentResult result;
    result.network = baseName(args.network);
    result.seed = args.seed;
    result.unit = setup.unit;
    result.observables = setup.observables;
    result.thresholds = setup.thresholds;
    // Any other simulator value, such as "ssa", leaves both flags false, which means stochastic
    // runs.
    result.meanField = args.simulator == "ode";
    result.exact = args.simulator == "exact";
    // gridPoints is filled here as an output of samplingTimes, with the grid's positions among the
    // merged times.
    result.times = samplingTimes(timeGrid(setup.until, args.grid), setup.data, result.gridPoints);
    return result;
}

RunPlan runPlan(const ExperimentArguments& args, const Setup& setup, const ExperimentResult& result) {
    RunPlan plan;
    plan.until = setup.until;
    plan.runs = args.runs;
    plan.seed = args.seed;
    plan.threads = args.threads;
    plan.grid = result.times;
    return plan;
}

RunPlan conditionPlan(const RunPlan& plan, const ExperimentResult& result, const PlannedCondition& condition) {
    RunPlan own = plan;
    // Example: with 60 s per reference unit and a condition at 30 s per unit, scale is 2. An until
    // of 100 becomes 200 model units and every grid time doubles, which keeps the same 6000 s of
    // real time.
    const double scale = result.unit.factor / condition.secondsPerUnit;
    // When the units agree, the copy is left unscaled, so its times stay bit-identical to the
    // reference's.
    if (scale != 1) {
        own.until = plan.until * scale;
        for (double& t : own.grid) t *= scale;
    }
    return own;
}

std::string outputPath(const ExperimentArguments& args, const ExperimentResult& result) {
    // Example: network "toggle" with no --out gives the folder "toggle-experiment".
    return args.out.empty() ? result.network + "-experiment" : args.out;
}

void checkPlotter(const ExperimentArguments& args) {
    // With --no-plots, gnuplot is never looked for.
    if (args.plots && !canRun(args.gnuplot))
        throw Failure(FailureCause::Output, "cannot draw the plots: " + args.gnuplot +
                                                " is not installed (install the Debian package gnuplot-nox), "
                                                "or give --no-plots for the tables alone");
}

void addReadouts(ExperimentResult& result) {
    // Readouts are appended, one per observable in order. The source is the exact distribution
    // when the condition has one, else the ODE levels under mean-field, else the runs' statistics.
    for (ConditionResult& c : result.conditions)
        for (std::size_t o = 0; o < result.observables.size(); ++o)
            c.readouts.push_back(
                c.exact ? exactReadout(*c.exact, o, result.times, result.gridPoints)
                : result.meanField
                    ? meanFieldReadout(c.meanField, result.observables.size(), o, result.times, result.gridPoints,
                                       result.thresholds[o])
                    : readout(c.runs.statistics, o, result.times, result.gridPoints, result.thresholds[o]));
}

Failure writeFailure(const OutputFolder& folder, const std::string& name, const Failure& e) {
    std::string message = "cannot write " + folder.path() + "/" + name;
    // The system error text is added only when the failure carries an error number. The place is
    // null because the message names the path.
    if (e.error()) message += std::string(": ") + std::strerror(e.error());
    return Failure(FailureCause::Output, message, nullptr, e.error());
}

void writeResults(OutputFolder& folder, const ExperimentResult& result, const Setup& setup,
                  const ExperimentArguments& args) {
    // Files are written in this order: summary, readouts, the optional JSON, the fit, then the
    // plots. A failure stops the files after it.
    writeTable(folder, "summary.tsv", writeSummary, result);
    writeTable(folder, "readouts.tsv", writeReadouts, result);
    if (args.json) writeTable(folder, "readouts.json", writeReadoutsJson, result);
    if (!setup.data.empty()) {
        // fit.tsv is written here rather than through writeTable because writeFit needs the fits
        // as well as the result.
        const std::vector<DataFit> fits = fitData(result, result.times, setup.data);
        try {
            ReplacingFile file(folder.file("fit.tsv"));
            writeFit(file.stream(), result, fits);
            file.commit();
        } catch (const Failure& e) {
            if (e.cause() != FailureCause::Output) throw;
            throw writeFailure(folder, "fit.tsv", e);
        }
    }
    if (args.plots) drawPlots(folder, result, setup.data, args.gnuplot);
}

void printSummary(std::ostream& out, const ExperimentResult& result, const RunPlan& plan,
                  const OutputFolder& folder) {
    out << result.network << ": " << result.conditions.size()
        << (result.conditions.size() == 1 ? " condition" : " conditions") << ", "
        << (result.meanField ? std::string("the mean-field ODE")
            : result.exact   ? std::string("the exact distribution")
                             : runsText(plan.runs) + " each")
        << " up to " << tableNumber(plan.until * result.unit.factor) << " " << result.unit.name;
    if (!result.meanField && !result.exact) out << " (seed " << plan.seed << ")";
    out << "\n";
    // A few nodes per condition: the tables hold the rest.
    const std::size_t shown = std::min<std::size_t>(result.observables.size(), 6);
    for (const ConditionResult& c : result.conditions) {
        out << "  " << c.name << ":";
        for (std::size_t o = 0; o < shown; ++o) {
            const Readout& r = c.readouts[o];
            out << (o ? "," : "") << " " << result.observables[o].label << " peak " << tableNumber(r.peak) << " at "
                << tableNumber(r.peakTime * result.unit.factor);
            // Under mean-field the value is read only as positive or not and printed as reaches or
            // stays below. Otherwise it is printed as a probability. Both branches read
            // thresholds[o] whenever pThreshold is set.
            if (r.pThreshold && result.meanField)
                out << (*r.pThreshold > 0 ? " (reaches " : " (stays below ") << result.thresholds[o]->level << ")";
            else if (r.pThreshold)
                out << " (>= " << result.thresholds[o]->level << " with p " << tableNumber(*r.pThreshold) << ")";
        }
        if (shown < result.observables.size()) out << ", ... (" << result.observables.size() - shown << " more)";
        out << "\n";
    }
    out << "Written to " << folder.path() << "/:";
    for (const std::string& name : folder.names()) out << " " << name;
    out << "\n";
}

}  // namespace quorvel::experiment
