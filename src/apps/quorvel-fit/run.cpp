#include "apps/quorvel-fit/run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "apps/quorvel-fit/exit_status.h"
#include "base/command_line.h"
#include "base/diagnostic.h"
#include "base/failure.h"
#include "base/replacing_file.h"
#include "base/source.h"
#include "experiment/condition_model.h"
#include "experiment/conditions.h"
#include "experiment/measured_data.h"
#include "experiment/network_file.h"
#include "experiment/template_folder.h"
#include "fit/fit_plots.h"
#include "fit/fit_problem.h"
#include "fit/fit_run.h"
#include "fit/parameter_table.h"
#include "fit/exact_simulator.h"
#include "fit/ode_simulator.h"
#include "fit/ssa_simulator.h"
#include "verify/stochastic/run_options.h"

namespace quorvel {
namespace {

constexpr const char* program = "quorvel-fit";

const ProgramText text{
    program,
    "Usage: quorvel-fit NETWORK.xgmml --data MEASUREMENTS.tsv [--parameters PARAMETERS.tsv] [--fit ID]...\n"
    "       [--conditions CONDITIONS.tsv] [--condition NAME:CHANGES]... [--scale OBS] [--offset OBS]\n"
    "       [--simulator ssa|ode|exact] [--runs N] [--seed S] [--starts N] [--local sbplx|bobyqa]\n"
    "       [--global crs2|isres] [-j N] [--profiles|--no-profiles] [--out DIR] [--force]\n",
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
};

struct Arguments {
    const char* network = nullptr;
    const char* data = nullptr;
    const char* parameters = nullptr;
    const char* conditions = nullptr;
    std::vector<std::pair<int, std::string>> fit, condition;
    std::vector<std::string> scaled, offset;
    std::string simulator = "ssa";
    std::uint64_t runs = 1000, seed = 1;
    std::size_t starts = 20;
    fit::LocalMethod local = fit::LocalMethod::Sbplx;
    fit::GlobalMethod global = fit::GlobalMethod::None;
    unsigned threads = 0;
    int profiles = -1;  // -1: by the number of parameters
    std::string out, templates;
    bool force = false;
};

std::uint64_t count(const Argument& a) {
    const std::string value = a.value;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
    if (value.empty() || *end || errno || value[0] == '-' || value[0] == '+' || n == 0)
        throw ArgumentError(a.index, std::string(a.option->name) + " needs a positive whole number, not " +
                                         quotedArgument(value));
    return n;
}

Arguments readArguments(const CommandLine& line) {
    Arguments a;
    for (const Argument& arg : line.arguments) {
        if (!arg.option) {
            if (a.network) throw ArgumentError(arg.index, "one network at most; what is " + quotedArgument(arg.value) + "?");
            a.network = arg.value;
        } else if (arg.is("--data")) {
            a.data = arg.value;
        } else if (arg.is("--parameters")) {
            a.parameters = arg.value;
        } else if (arg.is("--conditions")) {
            a.conditions = arg.value;
        } else if (arg.is("--fit")) {
            a.fit.emplace_back(arg.index, arg.value);
        } else if (arg.is("--condition")) {
            a.condition.emplace_back(arg.index, arg.value);
        } else if (arg.is("--scale")) {
            a.scaled.push_back(arg.value);
        } else if (arg.is("--offset")) {
            a.offset.push_back(arg.value);
        } else if (arg.is("--simulator")) {
            const std::string v = arg.value;
            if (v != "ssa" && v != "ode" && v != "exact")
                throw ArgumentError(arg.index, "--simulator is ssa, ode or exact, not " + quotedArgument(v));
            a.simulator = v;
        } else if (arg.is("--runs")) {
            a.runs = count(arg);
        } else if (arg.is("--seed")) {
            const std::string v = arg.value;
            char* end = nullptr;
            errno = 0;
            a.seed = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || *end || errno || v[0] == '-')
                throw ArgumentError(arg.index, "--seed needs a whole number, not " + quotedArgument(v));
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
            a.threads = static_cast<unsigned>(std::min<std::uint64_t>(count(arg), 1024));
        } else if (arg.is("--profiles")) {
            a.profiles = 1;
        } else if (arg.is("--no-profiles")) {
            a.profiles = 0;
        } else if (arg.is("--out")) {
            a.out = arg.value;
        } else if (arg.is("--force")) {
            a.force = true;
        } else if (arg.is("--templates")) {
            a.templates = arg.value;
        }
    }
    if (!a.network) throw ArgumentError(0, "no network given");
    if (!a.data) throw ArgumentError(0, "no data given (--data FILE)");
    if (!a.parameters && a.fit.empty()) throw ArgumentError(0, "nothing to fit: give --parameters FILE or --fit ID");
    if (a.threads == 0) a.threads = std::max(1u, std::thread::hardware_concurrency());
    return a;
}

// NETWORK without its folders and extension.
std::string networkName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// The output folder made, or refused when it holds anything and --force is not given.
void prepareFolder(const std::string& dir, bool force) {
    struct stat info;
    if (stat(dir.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) throw Failure(FailureCause::Usage, "--out " + dir + " is not a folder");
        if (force) return;
        DIR* d = opendir(dir.c_str());
        if (!d) throw Failure(FailureCause::Output, "cannot read the folder " + dir + ": " + std::strerror(errno));
        bool empty = true;
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
        closedir(d);
        if (!empty) throw Failure(FailureCause::Usage, "the folder " + dir + " is not empty; give --force to write into it");
        return;
    }
    if (mkdir(dir.c_str(), 0777) != 0)
        throw Failure(FailureCause::Output, "cannot make the folder " + dir + ": " + std::strerror(errno));
}

template <class Write>
void writeFile(const std::string& path, Write write) {
    ReplacingFile file(path);
    write(file.stream());
    file.commit();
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

    NetworkFile network(args.network);
    std::optional<ConditionModel> base;
    std::optional<Source> parameters, conditions, data;
    auto fail = [&](const char* where, const std::string& message, int status) {
        out.flush();
        const Source* at = nullptr;
        for (const Source* s : {&network.import.source, base ? base->network.get() : nullptr,
                                parameters ? &*parameters : nullptr, conditions ? &*conditions : nullptr,
                                data ? &*data : nullptr})
            if (s && s->loaded() && where && s->contains(where)) at = s;
        report(err, program, at, where, Severity::Error, message);
        return status;
    };
    try {
        loadNetworkFile(network);
        const std::string templates = findTemplateFolder(args.templates);
        base.emplace(args.network);
        buildConditionModel(*base, network.bytes, {}, templates);
        const Node* top = base->document->first_node();

        fit::FitInputs inputs;
        inputs.networkPath = args.network;
        inputs.bytes = network.bytes;
        inputs.templates = templates;
        if (args.parameters) {
            parameters.emplace(args.parameters);
            parameters->load();
            inputs.parameters = fit::readParameterTable(*parameters, top);
        }
        for (const auto& [index, id] : args.fit) {
            fit::FitParameter p;
            try {
                p = fit::fitOption(id, top);
            } catch (const Failure& e) {
                throw ArgumentError(index, e.what());
            }
            for (const fit::FitParameter& earlier : inputs.parameters)
                if (earlier.sameValue(p))
                    throw ArgumentError(index, "--fit \"" + id + "\" names the value of " + earlier.id + " again");
            inputs.parameters.push_back(std::move(p));
        }
        std::size_t fitted = 0;
        for (const fit::FitParameter& p : inputs.parameters) fitted += p.estimate;
        if (fitted == 0) throw Failure(FailureCause::Usage, "nothing to fit: every parameter has estimate 0");
        if (args.conditions) {
            conditions.emplace(args.conditions);
            conditions->load();
            inputs.conditions = readConditionsTable(*conditions, top);
        }
        for (const auto& [index, value] : args.condition) {
            try {
                inputs.conditions.push_back(parseConditionOption(value, top));
            } catch (const Failure& e) {
                throw ArgumentError(index, e.what());
            }
        }
        data.emplace(args.data);
        data->load();
        const MeasuredData measured = readMeasuredData(*data, top);
        inputs.data = &measured;
        inputs.dataSource = &*data;
        inputs.scaled = args.scaled;
        inputs.offset = args.offset;
        const fit::SsaSimulator ssa(args.runs, args.seed);
        const fit::OdeSimulator ode;
        const fit::ExactSimulator exact;
        const fit::MeanSimulator& simulator = args.simulator == "ode"     ? static_cast<const fit::MeanSimulator&>(ode)
                                              : args.simulator == "exact" ? static_cast<const fit::MeanSimulator&>(exact)
                                                                          : ssa;
        inputs.simulator = &simulator;
        const fit::FitProblem problem(std::move(inputs));

        const std::string name = networkName(args.network);
        const std::string dir = args.out.empty() ? name + "-fit" : args.out;
        prepareFolder(dir, args.force);

        fit::FitOptions fitOptions;
        fitOptions.starts.starts = args.starts;
        fitOptions.starts.seed = args.seed;
        fitOptions.starts.local = args.local;
        fitOptions.starts.global = args.global;
        fitOptions.starts.threads = args.threads;
        fitOptions.profiles = args.profiles < 0 ? fitted < 10 : args.profiles == 1;
        out << program << ": " << args.network << ": " << measured.measurements.size() << " measurements of "
            << measured.observables.size() << " observables in " << problem.conditionIds().size() << " conditions, "
            << fitted << " fitted parameters; simulator " << simulator.name()
            << (args.simulator == "ssa" ? " (" + std::to_string(args.runs) + " runs, seed " + std::to_string(args.seed) + ")" : "")
            << ", " << args.starts << " starts (" << fit::methodName(args.local)
            << (args.global == fit::GlobalMethod::None ? "" : std::string(" after ") + fit::methodName(args.global))
            << ") on " << args.threads << " threads\n";
        out.flush();

        if (stop) stop->store(stochastic::Running);
        const fit::FitResult result = fit::runFit(problem, fitOptions, stop);
        const bool interrupted = result.interrupted;
        if (stop) stop->store(stochastic::Idle);

        writeFile(dir + "/parameters.tsv", [&](std::ostream& s) { fit::writeParametersTable(s, problem, result); });
        writeFile(dir + "/starts.tsv", [&](std::ostream& s) { fit::writeStartsTable(s, problem, result); });
        writeFile(dir + "/" + name + "-fitted.xgmml", [&](std::ostream& s) { s << fit::fittedNetwork(problem, result.best); });
        fit::writeSummary(out, problem, result);
        for (const std::string& note : result.notes)
            report(err, program, nullptr, nullptr, Severity::Note, "an evaluation failed and counts as infinite: " + note);
        out.flush();
        fit::PlotContext plots;
        plots.network = name;
        const std::vector<fit::ConditionCurve> curves = problem.curves(result.best, 101, nullptr);
        for (const char* extension : {".svg", ".png"}) {
            fit::plotWaterfall(plots, dir + "/waterfall" + extension, result.starts);
            fit::plotFit(plots, dir + "/fit" + extension, problem, curves, result.bestEvaluation);
            if (!result.profiles.empty())
                fit::plotProfiles(plots, dir + "/profiles" + extension, problem, result.profiles, result.bestValue);
        }
        out << "wrote " << dir << "/: parameters.tsv, starts.tsv, " << name << "-fitted.xgmml, waterfall, fit"
            << (result.profiles.empty() ? "" : ", profiles") << " (.svg, .png)\n";
        out.flush();
        if (!out) return fail(nullptr, "cannot write the summary", fitStatus(FailureCause::Output));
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
