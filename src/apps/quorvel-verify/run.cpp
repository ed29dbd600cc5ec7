#include "apps/quorvel-verify/run.h"

#include "apps/quorvel-verify/exit_status.h"

#include <cerrno>
#include <cstdlib>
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
#include "base/source.h"
#include "verify/answer/failed_conversion.h"
#include "verify/model/model_reader.h"
#include "verify/answer/query_reader.h"
#include "verify/exact/reachability.h"
#include "verify/answer/verification.h"
#include "apps/quorvel-verify/stochastic_arguments.h"

namespace quorvel {
namespace {

constexpr const char* program = "quorvel-verify";

const ProgramText text{
    program,
    "Usage: quorvel-verify MODEL.xml [QUERIES] [--trace] [--max-states N] [--stats]\n"
    "       [--runs N] [--epsilon E] [--alpha A] [--seed S] [-j N] [--csv FILE] [--plot FILE]\n",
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

std::vector<OptionSpec> optionSpecs() {
    std::vector<OptionSpec> options = {
        {"--trace", nullptr, nullptr, "print the shortest path for a satisfied E<> or a violated A[]"},
        {"--max-states", nullptr, "N", "store at most N states per query (default: about 2 GiB's worth)"},
        {"--stats", nullptr, nullptr, "print the states stored, their size and the time per query"},
    };
    addStochasticOptions(options);
    return options;
}

struct Arguments {
    const char* model = nullptr;
    const char* queries = nullptr;
    verify::VerifyOptions options;
    stochastic::RunOptions runs;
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
            const std::string value = arg.value;
            char* end = nullptr;
            errno = 0;
            unsigned long long n = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || *end || errno || value[0] == '-' || n == 0)
                throw ArgumentError(arg.index, "--max-states needs a positive number, not " + quotedArgument(value));
            a.options.maxStates = static_cast<std::size_t>(n);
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
    checkStochasticOptions(line, a.runs);
    return a;
}

}  // namespace

int runVerify(int argc, char** argv, std::ostream& out, std::ostream& err, std::atomic<int>* stop,
              std::uint64_t firingBudget) {
    const std::vector<OptionSpec> options = optionSpecs();
    Arguments args;
    try {
        CommandLine line = readCommandLine(argc, argv, options);
        if (answerRequest(line, out, text, options))
            return out ? 0 : verifyStatus(FailureCause::Output);
        args = readArguments(line);
    } catch (const ArgumentError& e) {
        out.flush();
        reportArgumentError(err, text, e);
        return verifyStatus(FailureCause::Usage);
    }

    Source model(args.model);
    std::optional<Source> queries;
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
    auto failedWrite = [&]() {
        const int error = outputError(out);
        std::string message = "cannot write the results";
        if (error) message += std::string(": ") + std::strerror(error);
        return fail(nullptr, message, verifyStatus(FailureCause::Output));
    };
    try {
        model.load();
        verify::refuseEmptyModel(model, args.queries);
        verify::Model compiled = verify::readModel(model);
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
        std::vector<verify::Query> list = verify::readQueries(*queries, compiled);
        args.options.queryPath = printable(queries->path());
        args.runs.stop = stop;
        args.runs.firingBudget = firingBudget;
        args.runs.statistics = args.options.stats;
        args.runs.modelName = modelName(args.model);
        if (args.runs.enabled) args.options.runs = &args.runs;
        verify::Answers answers = verify::answerQueries(compiled, list, args.options, out);
        out.flush();
        if (!out) return failedWrite();
        if (answers.interrupted) {
            report(err, program, nullptr, nullptr, Severity::Note,
                   "interrupted: the answers above cover the runs finished; the queries after them were not begun");
            err.flush();
            return verifyInterruptedStatus;
        }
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
