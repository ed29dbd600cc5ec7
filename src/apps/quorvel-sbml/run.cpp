/*
 * Reads the options, then runs quorvel-check's checks on the network inside the caller's `state`.
 * If the network is unreadable or has errors, it reports them as quorvel-check does and stops.
 * Otherwise it converts the checked network to an SBML network, reports that step's findings,
 * renders the document named after the network file, and writes it to --out's file or to standard
 * output. Each failure is reported against the network source and mapped to a status by
 * sbmlStatus.
 */
#include "apps/quorvel-sbml/run.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "apps/quorvel-sbml/exit_status.h"
#include "base/command_line.h"
#include "base/diagnostic.h"
#include "base/failed_output.h"
#include "base/failure.h"
#include "base/replacing_file.h"
#include "sbml/sbml_document.h"
#include "sbml/sbml_network.h"

namespace quorvel {
namespace {

constexpr const char* program = "quorvel-sbml";

// `path` is required by readOptions; `sbml` keeps the converter's defaults unless an option
// overrides them.
struct Options {
    const char* path = nullptr;
    const char* out = nullptr;  // null: standard output
    sbml::SbmlOptions sbml;
};

const ProgramText text{
    program,
    "Usage: quorvel-sbml NETWORK.xgmml [--out FILE.xml] [--with-bounds|--without-bounds]\n"
    "                    [--time-unit model|real]\n",
    "Writes the network's reactions as SBML Level 3 Version 2 core: the reactions\n"
    "quorvel writes, in its order, with its rates, in the model's time units.\n",
    "  NETWORK.xgmml     the network, as quorvel would read it\n",
    "Exit status: 0 the SBML was written, 1 usage, 2 the network cannot be read,\n"
    "3 not XML, 4 the network has errors (those of quorvel-check, or values SBML\n"
    "cannot hold), 5 the SBML could not be written.\n",
};

// --with-bounds and --without-bounds set the same flag, so the last one given wins.
const std::vector<OptionSpec> optionSpecs = {
    {"--out", "-o", "FILE", "write the SBML to FILE, replaced only when whole\n(default: standard output)"},
    {"--with-bounds", nullptr, nullptr, "keep the model's bounds in every kinetic law, as a\n"
                                        "piecewise that is 0 where the model cannot fire (default)"},
    {"--without-bounds", nullptr, nullptr, "write the plain mass-action terms, for ODE tools"},
    {"--time-unit", nullptr, "UNIT", "model (the default): time in the model's own units;\n"
                                     "real: the model time unit stated in seconds, as the\n"
                                     "network's time settings define it"},
};

// Throws ArgumentError at what is wrong with the command line.
Options readOptions(const CommandLine& line) {
    Options options;
    for (const Argument& a : line.arguments) {
        // An empty --out value is refused rather than read as "write to standard output".
        if (a.is("--out")) {
            if (!*a.value) throw ArgumentError(a.index, "--out needs a file name");
            options.out = a.value;
        } else if (a.is("--with-bounds")) {
            options.sbml.bounds = true;
        } else if (a.is("--without-bounds")) {
            options.sbml.bounds = false;
        } else if (a.is("--time-unit")) {
            // Only the exact words are accepted, so `Real` or `r` is refused; realTime is true for
            // `real` alone.
            if (std::strcmp(a.value, "model") != 0 && std::strcmp(a.value, "real") != 0)
                throw ArgumentError(a.index, "--time-unit is model or real, not " + quotedArgument(a.value));
            options.sbml.realTime = std::strcmp(a.value, "real") == 0;
        } else if (options.path) {
            throw ArgumentError(a.index, "more than one network given");
        } else {
            options.path = a.value;
        }
    }
    if (!options.path) throw ArgumentError(0, "no network given");
    return options;
}

// What quorvel-check reports as an error, as it reports it.
int reportErrors(std::ostream& err, const check::CheckRun& run) {
    for (const Finding* f : run.findings.inFileOrder()) {
        if (f->severity != Severity::Error) continue;
        report(err, program, &run.source, f->where, f->severity, f->message);
        for (const Note& note : f->notes) report(err, program, &run.source, note.where, Severity::Note, note.message);
    }
    return sbmlStatus(run.unreadable ? *run.unreadable : FailureCause::Content);
}

// With --out, the document goes through a ReplacingFile and is committed only after it is fully
// written, so the named file is replaced only when whole. Standard output is flushed and then
// checked, so a failed write becomes an Output failure.
void write(const Options& options, const std::string& document, std::ostream& out) {
    if (options.out) {
        ReplacingFile file(options.out);
        file.stream().write(document.data(), static_cast<std::streamsize>(document.size()));
        file.commit();
        return;
    }
    out.write(document.data(), static_cast<std::streamsize>(document.size()));
    out.flush();
    if (!out) throw outputFailure(out, "the SBML to standard output");
}

// Every failure after the options goes through here, placed in the network source when `where`
// points into it.
int fail(std::ostream& err, const Source* source, const char* where, const std::string& message,
         FailureCause cause) {
    report(err, program, source, where, Severity::Error, message);
    return sbmlStatus(cause);
}

}  // namespace

int runSbml(int argc, char** argv, std::ostream& out, std::ostream& err, std::optional<check::CheckRun>& state) {
    Options options;
    try {
        CommandLine line = readCommandLine(argc, argv, optionSpecs);
        if (answerRequest(line, out, text, optionSpecs)) return out ? 0 : sbmlStatus(FailureCause::Output);
        options = readOptions(line);
    } catch (const ArgumentError& e) {
        reportArgumentError(err, text, e);
        return sbmlStatus(FailureCause::Usage);
    }

    // Clears any state from an earlier run by the same caller before the new run is built in
    // place.
    state.reset();
    state.emplace(options.path);
    // Taken now so that the failure handlers below can place positions in the network's bytes; it
    // points into `state`, which outlives this call.
    const Source* source = &state->source;
    try {
        check::checkNetwork(*state);
        // Conversion is attempted only on a network that quorvel-check would pass.
        if (state->unreadable || state->findings.errors()) return reportErrors(err, *state);
        Findings findings;
        const sbml::SbmlNetwork network = sbml::readSbmlNetwork(state->network, findings);
        // Every finding of the conversion is printed, whatever its severity, before the document
        // is written.
        for (const Finding* f : findings.inFileOrder()) report(err, program, source, f->where, f->severity, f->message);
        // The file's own name: the SBML does not depend on where it was made.
        const std::string name = std::filesystem::path(state->source.path()).filename().string();
        write(options, sbml::writeSbml(network, options.sbml, name), out);
        return 0;
    } catch (const Failure& e) {
        std::string message = e.what();
        // Only standard output needs the withdrawal: a partly printed document stays behind, while
        // --out's file was never put in place.
        if (e.cause() == FailureCause::Output && !options.out) message += withdrawOutput(out, "SBML document");
        return fail(err, source, e.where(), message, e.cause());
    } catch (const std::bad_alloc&) {
        return fail(err, source, nullptr, "out of memory", FailureCause::OutOfMemory);
    } catch (const std::exception& e) {
        return fail(err, source, nullptr, e.what(), FailureCause::Internal);
    }
}

}  // namespace quorvel
