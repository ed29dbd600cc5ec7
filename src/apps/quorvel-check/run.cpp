#include "apps/quorvel-check/run.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "apps/quorvel-check/report_json.h"
#include "base/diagnostic.h"
#include "base/fd_output.h"

namespace quorvel {
namespace {

constexpr const char* program = "quorvel-check";

struct Options {
    const char* path = nullptr;
    bool json = false;
    bool werror = false;
};

constexpr const char* usageLine = "Usage: quorvel-check NETWORK.xgmml [--format=text|json] [--werror]\n";

int usage(std::ostream& err, const std::string& problem) {
    report(err, program, nullptr, nullptr, Severity::Error, problem);
    err << usageLine;
    err.flush();
    return static_cast<int>(CheckStatus::Usage);
}

// Empty when the command line is good; else what is wrong with it.
std::string parseOptions(int argc, char** argv, Options& options) {
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!optionsEnd && arg == "--") optionsEnd = true;
        else if (!optionsEnd && arg == "--format=json") options.json = true;
        else if (!optionsEnd && arg == "--format=text") options.json = false;
        else if (!optionsEnd && arg == "--werror") options.werror = true;
        else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') return "unknown option \"" + arg + "\"";
        else if (options.path) return "more than one network given";
        else options.path = argv[i];
    }
    return options.path ? "" : "no network given";
}

int statusOf(const check::CheckRun& run, bool werror) {
    if (run.unreadable) return static_cast<int>(checkStatus(*run.unreadable));
    if (run.findings.errors() || (werror && run.findings.warnings())) return static_cast<int>(CheckStatus::Errors);
    if (run.findings.warnings()) return static_cast<int>(CheckStatus::Warnings);
    return static_cast<int>(CheckStatus::Clean);
}

std::string counted(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

void writeText(std::ostream& out, const check::CheckRun& run) {
    for (const check::Finding* f : run.findings.inFileOrder()) {
        report(out, program, &run.source, f->where, f->severity, f->message);
        for (const check::Note& note : f->notes) report(out, program, &run.source, note.where, Severity::Note, note.message);
    }
    out << counted(run.findings.errors(), "error") << ", " << counted(run.findings.warnings(), "warning") << '\n';
}

}  // namespace

int runCheck(int argc, char** argv, std::ostream& out, std::ostream& err, std::optional<check::CheckRun>& state) {
    Options options;
    std::string problem = parseOptions(argc, argv, options);
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        out << usageLine;
        out.flush();
        return static_cast<int>(CheckStatus::Clean);
    }
    if (!problem.empty()) return usage(err, problem);

    try {
        state.reset();
        state.emplace(options.path);
        check::checkNetwork(*state);
        int status = statusOf(*state, options.werror);
        if (options.json) writeJsonReport(out, *state, status);
        else writeText(out, *state);
        out.flush();
        if (!out) {
            std::string message = "cannot write the findings";
            if (auto* fd = dynamic_cast<FdOutputBuffer*>(out.rdbuf()); fd && fd->error())
                message += std::string(": ") + std::strerror(fd->error());
            report(err, program, nullptr, nullptr, Severity::Error, message);
            return static_cast<int>(checkStatus(FailureCause::Output));
        }
        return status;
    } catch (const std::bad_alloc&) {
        report(err, program, nullptr, nullptr, Severity::Error, "out of memory");
        return static_cast<int>(checkStatus(FailureCause::OutOfMemory));
    } catch (const std::exception& e) {
        report(err, program, nullptr, nullptr, Severity::Error, e.what());
        return static_cast<int>(checkStatus(FailureCause::Internal));
    }
}

}  // namespace quorvel
