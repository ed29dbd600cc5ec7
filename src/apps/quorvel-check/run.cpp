/*
 * Runs quorvel-check from argv to an exit status. The command line becomes Options, the network is
 * checked into the caller's CheckRun, and the status is worked out from its findings before
 * anything is written, so the JSON report can carry it. A usage error ends the run before any
 * check. A failure to write the report replaces the status with the output status. Memory
 * exhaustion and other exceptions are mapped through checkStatus.
 */
#include "apps/quorvel-check/run.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "apps/quorvel-check/report_json.h"
#include "base/command_line.h"
#include "base/diagnostic.h"
#include "base/failed_output.h"

namespace quorvel {
namespace {

constexpr const char* program = "quorvel-check";

// The parsed command line: the single network operand, whether --format asked for json, and
// whether warnings count as errors.
struct Options {
    const char* path = nullptr;
    bool json = false;
    bool werror = false;
};

const ProgramText text{
    program,
    "Usage: quorvel-check NETWORK.xgmml [--format=text|json] [--werror]\n",
    "Reads a network as quorvel does and reports every problem in it at once.\n",
    "  NETWORK.xgmml     the network, as quorvel would read it\n",
    "Exit status: 0 clean, 1 usage, 2 the file cannot be read, 3 not XML, 4 errors\n"
    "(or any finding with --werror), 5 warnings only, 6 the findings could not be\n"
    "written.\n",
};

const std::vector<OptionSpec> optionSpecs = {
    {"--format", nullptr, "FORMAT", "text (the default): one line per finding; json: one document"},
    {"--werror", nullptr, nullptr, "count warnings as errors for the exit status"},
};

// Throws ArgumentError at what is wrong with the command line.
Options readOptions(const CommandLine& line) {
    Options options;
    for (const Argument& a : line.arguments) {
        if (a.is("--format")) {
            // Only the exact words json and text pass, and every --format overwrites the last, so
            // the final one given decides the format.
            if (std::strcmp(a.value, "json") != 0 && std::strcmp(a.value, "text") != 0)
                throw ArgumentError(a.index, "--format is text or json, not " + quotedArgument(a.value));
            options.json = std::strcmp(a.value, "json") == 0;
        } else if (a.is("--werror")) {
            options.werror = true;
        } else if (options.path) {
            throw ArgumentError(a.index, "more than one network given");
        } else {
            options.path = a.value;
        }
    }
    // Index 0 because there is no argument to point at.
    if (!options.path) throw ArgumentError(0, "no network given");
    return options;
}

// The order decides precedence: an unreadable file outranks any findings, and errors outrank
// warnings. For example, 0 errors and 2 warnings give 5, or 4 with --werror.
int statusOf(const check::CheckRun& run, bool werror) {
    if (run.unreadable) return static_cast<int>(checkStatus(*run.unreadable));
    if (run.findings.errors() || (werror && run.findings.warnings())) return static_cast<int>(CheckStatus::Errors);
    if (run.findings.warnings()) return static_cast<int>(CheckStatus::Warnings);
    return static_cast<int>(CheckStatus::Clean);
}

// Singular only for exactly one: "1 error", "0 warnings", "3 warnings".
std::string counted(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

void writeText(std::ostream& out, const check::CheckRun& run) {
    for (const Finding* f : run.findings.inFileOrder()) {
        report(out, program, &run.source, f->where, f->severity, f->message);
        for (const Note& note : f->notes) report(out, program, &run.source, note.where, Severity::Note, note.message);
    }
    // The count line is written even when there are no findings, so a clean run still prints "0
    // errors, 0 warnings".
    out << counted(run.findings.errors(), "error") << ", " << counted(run.findings.warnings(), "warning") << '\n';
}

}  // namespace

int runCheck(int argc, char** argv, std::ostream& out, std::ostream& err, std::optional<check::CheckRun>& state) {
    Options options;
    try {
        CommandLine line = readCommandLine(argc, argv, optionSpecs);
        if (answerRequest(line, out, text, optionSpecs))
            return static_cast<int>(out ? CheckStatus::Clean : checkStatus(FailureCause::Output));
        options = readOptions(line);
    } catch (const ArgumentError& e) {
        reportArgumentError(err, text, e);
        return static_cast<int>(checkStatus(FailureCause::Usage));
    }

    try {
        state.reset();
        // The run is built inside the caller's optional from the path, and checkNetwork fills its
        // findings and, when the file cannot be used, its unreadable cause.
        state.emplace(options.path);
        check::checkNetwork(*state);
        int status = statusOf(*state, options.werror);
        if (options.json) writeJsonReport(out, *state, status);
        else writeText(out, *state);
        // Flushed before the state test, so that a write error still held in the buffer shows in
        // the stream.
        out.flush();
        if (!out) {
            // A cut-off list of findings must not pass for the whole of them.
            std::string message = "cannot write the findings";
            // A non-zero error code from the stream is appended as its system text; with zero only
            // the bare message is kept.
            if (const int error = outputError(out)) message += std::string(": ") + std::strerror(error);
            report(err, program, nullptr, nullptr, Severity::Error, message + withdrawOutput(out, "report"));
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
