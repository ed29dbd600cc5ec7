/*
 * Runs one import from the command line to an exit status. readOptions turns the parsed arguments
 * into ImportOptions and the input path, while help-style requests and usage errors return before
 * anything is read. The Import is then built in the caller's `state`, importNetwork fills its
 * report and output, every finding goes to `err` in file order, the network goes to `out`, and a
 * summary note follows only when something changed or warned. Each Failure, bad_alloc or other
 * std::exception ends in fail, which reports it and maps its cause through importStatus.
 */
#include "apps/quorvel-import/run.h"

#include "apps/quorvel-import/exit_status.h"

#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_line.h"
#include "base/diagnostic.h"
#include "base/failure.h"
#include "base/failed_output.h"
#include "base/printable.h"

namespace quorvel {
namespace {

// The prefix of every diagnostic this run prints.
constexpr const char* program = "quorvel-import";

const ProgramText text{
    program,
    "Usage: quorvel-import [--name-from COLUMN] [--skip-unannotated] INPUT.xgmml > NETWORK.xgmml\n",
    "Brings a network saved by the editor's 3.x series into the dialect quorvel\n"
    "reads: the network on standard output, every change on standard error.\n",
    "  INPUT.xgmml       the editor's XGMML export (not a .cys session)\n",
    "Exit status: 0 the network was written, 1 usage, 2 the input cannot be read,\n"
    "3 not XML, 4 a session (zip) file, 5 the network could not be written.\n",
};

// `--network` takes a NAME but has no help text; it is parsed only so that readOptions can refuse
// it with the export steps.
const std::vector<OptionSpec> optionSpecs = {
    {"--name-from", nullptr, "COLUMN", "name each node from this column of the node table\n"
                                       "(default: name, else shared name, else the label)"},
    {"--skip-unannotated", nullptr, nullptr, "give edges without reaction values a k of 0, so that\n"
                                             "the converter skips them"},
    // Picking one network of a session would need the session read.
    {"--network", nullptr, "NAME", nullptr},
};

// Throws ArgumentError at what is wrong with the command line.
const char* readOptions(const CommandLine& line, ImportOptions& options) {
    // Stays null until the first plain argument; a second plain argument is refused rather than
    // overwriting it.
    const char* input = nullptr;
    for (const Argument& a : line.arguments) {
        if (a.is("--network")) {
            throw ArgumentError(a.index,
                                "there is no --network, as sessions (.cys) are not read: open the session in the "
                                "editor and export the network with File > Export > Network to File... as XGMML");
        } else if (a.is("--name-from")) {
            // An empty column name is refused here, so `nameFrom` is never set to an empty string.
            if (!*a.value) throw ArgumentError(a.index, "--name-from needs a column name");
            options.nameFrom = a.value;
        } else if (a.is("--skip-unannotated")) {
            options.skipUnannotated = true;
        } else if (input) {
            throw ArgumentError(a.index, "more than one input given");
        } else {
            input = a.value;
        }
    }
    // Index 0, as no single argument is at fault.
    if (!input) throw ArgumentError(0, "no input given");
    return input;
}

// Reports the error, placed in `source` at `where` when given, and returns the status for `cause`,
// so each catch below ends in one return.
int fail(std::ostream& err, const Source* source, const char* where, const std::string& message, FailureCause cause) {
    report(err, program, source, where, Severity::Error, message);
    return importStatus(cause);
}

// For example, plural(1, "edge", "edges") gives "1 edge", and plural(0, ...) gives "0 edges".
std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// For example: "in.xgmml: 2 canonicalNames and 0 cy:targetArrows added, 1 group member copied into
// the top graph, 3 warnings".
std::string summary(const Import& import) {
    const ImportReport& r = import.report;
    return printable(import.source.path()) + ": " + plural(r.namesAdded, "canonicalName", "canonicalNames") +
           " and " + plural(r.arrowsAdded, "cy:targetArrow", "cy:targetArrows") + " added, " +
           plural(r.elementsCopied, "group member", "group members") + " copied into the top graph, " +
           // Said only when asked for, so that the line stays as it was otherwise.
           (r.unannotatedSkipped ? plural(r.unannotatedSkipped, "edge", "edges") + " without reaction values given a \"k\" of 0, "
                                 : std::string()) +
           plural(r.warnings(), "warning", "warnings");
}

// [[noreturn]], so that callers need nothing after the call.
[[noreturn]] void failedWrite(const std::ostream& stream, const char* what) { throw outputFailure(stream, what); }

// Writes the whole output, then checks that it went out.
void writeOutput(std::ostream& out, const std::string& output) {
    // The flush makes a failed write show in the stream's state before the check below.
    out.write(output.data(), static_cast<std::streamsize>(output.size()));
    out.flush();
    if (!out) failedWrite(out, "the network to standard output");
}

// A network whose warnings were lost is not passed on as if it had none.
void checkDiagnostics(const std::ostream& err) {
    if (!err) failedWrite(err, "the notes and warnings to standard error");
}

}  // namespace

int runImport(int argc, char** argv, std::ostream& out, std::ostream& err, std::optional<Import>& state) {
    ImportOptions options;
    const char* input = nullptr;
    try {
        CommandLine line = readCommandLine(argc, argv, optionSpecs);
        // Help-style requests end the run here with 0, unless writing the answer failed.
        if (answerRequest(line, out, text, optionSpecs))
            return out ? 0 : importStatus(FailureCause::Output);
        input = readOptions(line, options);
    } catch (const ArgumentError& e) {
        reportArgumentError(err, text, e);
        return importStatus(FailureCause::Usage);
    }

    // Destroys any Import left from an earlier call before a new one is built from the input path.
    state.reset();
    state.emplace(input);
    state->options = options;
    // Taken before the try so that every catch can place its error in the input.
    const Source* source = &state->source;
    try {
        importNetwork(*state);
        for (const Finding* finding : state->report.findings.inFileOrder())
            report(err, program, source, finding->where, finding->severity, finding->message);
        // Checked before the network is written, so a failure here means no network is written.
        checkDiagnostics(err);
        writeOutput(out, state->output);
        // An input the converter reads as it is passes through in silence.
        if (state->report.changed() || state->report.warnings())
            report(err, program, nullptr, nullptr, Severity::Note, summary(*state));
        // Covers the summary; a failure now comes after the network went out and goes through the
        // Failure catch below.
        checkDiagnostics(err);
        return 0;
    } catch (const Failure& e) {
        // An output failure also gets the text withdrawOutput returns for the network already sent
        // to `out`.
        if (e.cause() == FailureCause::Output)
            return fail(err, source, e.where(), e.what() + withdrawOutput(out, "network"), e.cause());
        return fail(err, source, e.where(), e.what(), e.cause());
    } catch (const std::bad_alloc&) {
        return fail(err, source, nullptr, "out of memory", FailureCause::OutOfMemory);
    } catch (const std::exception& e) {
        return fail(err, source, nullptr, e.what(), FailureCause::Internal);
    }
}

}  // namespace quorvel
