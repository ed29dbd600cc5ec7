#include "apps/quorvel-import/run.h"

#include "apps/quorvel-import/exit_status.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "base/diagnostic.h"
#include "base/failure.h"
#include "base/fd_output.h"
#include "base/printable.h"

namespace quorvel {
namespace {

constexpr const char* program = "quorvel-import";

int usage(std::ostream& stream, const char* argv0, int status) {
    stream << "Usage: " << argv0 << " INPUT.xgmml > NETWORK.xgmml\n";
    stream.flush();
    return status;
}

int fail(std::ostream& err, const Source* source, const char* where, const std::string& message, FailureCause cause) {
    report(err, program, source, where, Severity::Error, message);
    return importStatus(cause);
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string summary(const Import& import) {
    const ImportReport& r = import.report;
    return printable(import.source.path()) + ": " + plural(r.namesAdded, "canonicalName", "canonicalNames") +
           " and " + plural(r.arrowsAdded, "cy:targetArrow", "cy:targetArrows") + " added, " +
           plural(r.elementsCopied, "group member", "group members") + " copied into the top graph, " +
           plural(r.warnings, "warning", "warnings");
}

// Writes the whole output, then checks that it went out.
void writeOutput(std::ostream& out, const std::string& output) {
    out.write(output.data(), static_cast<std::streamsize>(output.size()));
    out.flush();
    if (out) return;
    std::string message = "cannot write the network to standard output";
    auto* fd = dynamic_cast<FdOutputBuffer*>(out.rdbuf());
    const int error = fd ? fd->error() : 0;
    if (error) message += std::string(": ") + std::strerror(error);
    throw Failure(FailureCause::Output, message, nullptr, error);
}

}  // namespace

int runImport(int argc, char** argv, std::ostream& out, std::ostream& err, std::optional<Import>& state) {
    const char* argv0 = argc > 0 && argv[0] ? argv[0] : program;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return usage(out, argv0, 0);
    for (int i = 1; i < argc; ++i) {
        // Picking one network of a session would need the session read.
        if (std::strcmp(argv[i], "--network") == 0) {
            report(err, program, nullptr, nullptr, Severity::Error,
                   "there is no --network, as sessions (.cys) are not read: open the session in the editor and "
                   "export the network with File > Export > Network to File... as XGMML");
            return usage(err, argv0, 1);
        }
    }
    // One input, and no option: an argument that starts with '-' is one
    // this program does not have (a file of that name can be given as ./-x).
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') return usage(err, argv0, 1);

    state.reset();
    state.emplace(argv[1]);
    const Source* source = &state->source;
    try {
        importNetwork(*state);
        for (const Finding& finding : state->report.findings)
            report(err, program, source, finding.where, finding.severity, finding.message);
        writeOutput(out, state->output);
        // An input the converter reads as it is passes through in silence.
        if (state->report.changed() || state->report.warnings)
            report(err, program, nullptr, nullptr, Severity::Note, summary(*state));
        return 0;
    } catch (const Failure& e) {
        return fail(err, source, e.where(), e.what(), e.cause());
    } catch (const std::bad_alloc&) {
        return fail(err, source, nullptr, "out of memory", FailureCause::OutOfMemory);
    } catch (const std::exception& e) {
        return fail(err, source, nullptr, e.what(), FailureCause::Internal);
    }
}

}  // namespace quorvel
