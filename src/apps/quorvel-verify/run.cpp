#include "apps/quorvel-verify/run.h"

#include "apps/quorvel-verify/exit_status.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "base/diagnostic.h"
#include "base/failure.h"
#include "base/printable.h"
#include "base/source.h"
#include "verify/model_reader.h"
#include "verify/query.h"
#include "verify/reachability.h"
#include "verify/verification.h"
#include "apps/quorvel-verify/stochastic_arguments.h"

namespace quorvel {
namespace {

constexpr const char* program = "quorvel-verify";

constexpr const char* usage =
    "Usage: quorvel-verify MODEL.xml [QUERIES] [--trace] [--max-states N] [--stats]\n"
    "       [--runs N] [--epsilon E] [--alpha A] [--seed S] [-j N] [--csv FILE] [--plot FILE]\n";

constexpr const char* help =
    "Reads a model as quorvel writes it and answers its queries exactly.\n"
    "\n"
    "  MODEL.xml         the model (quorvel's standard output)\n"
    "  QUERIES           the queries, one per line (quorvel's standard error);\n"
    "                    without it the model is only read and checked\n"
    "  --trace           print the shortest path for a satisfied E<> or a violated A[]\n"
    "  --max-states N    store at most N states per query (default: about 2 GiB's worth)\n"
    "  --stats           print the states stored, their size and the time per query\n"
    "  -h, --help        print this help\n"
    "\n"
    "Exit status: 0 every query answered (simulate and Pr by runs), 1 usage, 2 a\n"
    "file cannot be read, 3 not XML, 4 the model or a query is outside the subset,\n"
    "ill-typed, or fails to evaluate, 5 output or memory, 6 some query could not\n"
    "be answered exactly, 130 Ctrl-C stopped the stochastic runs (the answers\n"
    "printed cover the runs finished).\n";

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

// Parses argv; throws Failure (Usage) with the reason.
Arguments parseArguments(int argc, char** argv, bool& helpOnly) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            helpOnly = true;
            return a;
        }
        if (arg == "--trace") {
            a.options.trace = true;
        } else if (arg == "--stats") {
            a.options.stats = true;
        } else if (arg == "--max-states" || arg.rfind("--max-states=", 0) == 0) {
            std::string value;
            if (arg == "--max-states") {
                if (i + 1 >= argc) throw Failure(FailureCause::Usage, "--max-states needs a number");
                value = argv[++i];
            } else {
                value = arg.substr(13);
            }
            char* end = nullptr;
            errno = 0;
            unsigned long long n = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || *end || errno || value[0] == '-' || n == 0)
                throw Failure(FailureCause::Usage, "--max-states needs a positive number, not \"" + printable(value) + "\"");
            a.options.maxStates = static_cast<std::size_t>(n);
        } else if (parseStochasticOption(argc, argv, i, a.runs)) {
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw Failure(FailureCause::Usage, "unknown option " + printable(arg));
        } else if (!a.model) {
            a.model = argv[i];
        } else if (!a.queries) {
            a.queries = argv[i];
        } else {
            throw Failure(FailureCause::Usage, "one model and one query file at most; what is " + printable(arg) + "?");
        }
    }
    if (!a.model) throw Failure(FailureCause::Usage, "no model file given");
    return a;
}

}  // namespace

int runVerify(int argc, char** argv, std::ostream& out, std::ostream& err, std::atomic<int>* stop) {
    bool helpOnly = false;
    Arguments args;
    try {
        args = parseArguments(argc, argv, helpOnly);
    } catch (const Failure& e) {
        report(err, program, nullptr, nullptr, Severity::Error, e.what());
        err << usage;
        err.flush();
        return verifyStatus(e.cause());
    }
    if (helpOnly) {
        out << usage << help << '\n' << stochasticHelp;
        out.flush();
        return out ? 0 : verifyStatus(FailureCause::Output);
    }

    Source model(args.model);
    std::optional<Source> queries;
    auto fail = [&](const char* where, const std::string& message, int status) {
        out.flush();
        const Source* at = &model;
        if (queries && queries->contains(where)) at = &*queries;
        report(err, program, at, where, Severity::Error, message);
        return status;
    };
    try {
        model.load();
        verify::Model compiled = verify::readModel(model);
        if (!args.queries) {
            verify::Reachability check(compiled);  // refuses what the exact engine cannot store
            out << printable(model.path()) << ": the model is in the subset the built-in engine runs ("
                << compiled.processes.size() << " processes, " << compiled.transitions.size() << " transitions, "
                << compiled.variables.size() - compiled.processes.size() << " variables)\n";
            out.flush();
            return out ? 0 : fail(nullptr, "cannot write the results", verifyStatus(FailureCause::Output));
        }
        queries.emplace(args.queries);
        queries->load();
        std::vector<verify::Query> list = verify::readQueries(*queries, compiled);
        args.options.queryPath = printable(queries->path());
        args.runs.stop = stop;
        args.runs.statistics = args.options.stats;
        args.runs.modelName = modelName(args.model);
        if (args.runs.enabled) args.options.runs = &args.runs;
        verify::Answers answers = verify::answerQueries(compiled, list, args.options, out);
        out.flush();
        if (!out) return fail(nullptr, "cannot write the results", verifyStatus(FailureCause::Output));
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
