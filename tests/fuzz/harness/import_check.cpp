/*
 * Runs quorvel-import in process on a network, then on its own output, and checks the status, the
 * streams and the form of every diagnostic line. importFile drives one run with captured streams,
 * and severityOf classifies one standard-error line by its shape. readLines folds the lines into
 * counts. checkImport applies the rules to the first run and, when it succeeds, writes its output
 * to "imported.xgmml" in the current directory and imports that file as a second run.
 */
#include "import_check.h"

#include <optional>
#include <sstream>
#include <string_view>

#include "apps/quorvel-import/run.h"
#include "work_directory.h"

namespace quorvel::fuzz {
namespace {

struct ImportRun {
    int status;
    std::string out;
    std::string err;
};

// path is taken by value so that path.data() gives a writable char* for argv that stays valid
// through the call.
ImportRun importFile(std::string path) {
    char program[] = "quorvel-import";
    char* argv[] = {program, path.data(), nullptr};
    std::ostringstream out;
    std::ostringstream err;
    std::optional<Import> state;
    int status = runImport(2, argv, out, err, state);
    return ImportRun{status, out.str(), err.str()};
}

// The severity of one diagnostic line of an import of `path`, read from
// its form (values inside messages may hold any text), or empty when the
// line does not have the form.
std::string_view severityOf(std::string_view line, std::string_view path) {
    std::string_view prefix = "quorvel-import: ";
    if (line.substr(0, prefix.size()) != prefix) return {};
    line.remove_prefix(prefix.size());
    // A placed line carries the path and two numbers, as in "quorvel-import: net.xgmml:3: 14:
    // error: ...". Each number must be digits followed by ':', with one optional space after it;
    // an unplaced line must name its severity right after the program name.
    if (line.substr(0, path.size() + 1) == std::string(path) + ":") {
        line.remove_prefix(path.size() + 1);
        for (int number = 0; number < 2; ++number) {
            std::size_t digits = 0;
            while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
            // Zero digits, digits that run to the end, or digits followed by something other than
            // ':' mean the line lacks the form.
            if (digits == 0 || digits >= line.size() || line[digits] != ':') return {};
            line.remove_prefix(digits + 1);
            if (line.substr(0, 1) == " ") line.remove_prefix(1);
        }
    }
    // Only "error: ", "warning: " or "note: " at this point count, so "error:" with no space, or
    // any other word, gives an empty severity.
    for (std::string_view severity : {"error", "warning", "note"}) {
        if (line.substr(0, severity.size() + 2) == std::string(severity) + ": ") return severity;
    }
    return {};
}

struct Lines {
    std::string foreign;     // the first line without the form
    std::size_t errors = 0;
    std::size_t notes = 0;   // other than the quiet summary
    bool errorLast = false;
};

// Splits on line feeds, and a trailing piece without one becomes the foreign line and stops the
// reading. Only the first foreign line is kept, and errorLast reflects just the final complete
// line.
Lines readLines(std::string_view err, std::string_view path, std::string_view quietSummary) {
    Lines lines;
    while (!err.empty()) {
        std::size_t end = err.find('\n');
        if (end == std::string_view::npos) {
            lines.foreign = std::string(err) + " (no line feed)";
            return lines;
        }
        std::string_view line = err.substr(0, end);
        err.remove_prefix(end + 1);
        std::string_view severity = severityOf(line, path);
        if (severity.empty() && lines.foreign.empty()) lines.foreign = std::string(line);
        if (severity == "error") ++lines.errors;
        // With an empty quietSummary every note counts; otherwise notes starting with it are
        // skipped.
        if (severity == "note" && (quietSummary.empty() || line.substr(0, quietSummary.size()) != quietSummary))
            ++lines.notes;
        lines.errorLast = severity == "error";
    }
    return lines;
}

}  // namespace

std::string checkImport(const char* path) {
    ImportRun first = importFile(path);
    // This is the same status rule as the converter's: 1, negatives and values above 5 fail.
    if (first.status < 0 || first.status > 5 || first.status == 1)
        return "import: exit status " + std::to_string(first.status);
    Lines lines = readLines(first.err, path, "");
    if (!lines.foreign.empty()) return "import: a line that is not the program's: " + lines.foreign;
    if (first.status != 0) {
        if (!first.out.empty()) return "import: status " + std::to_string(first.status) + " with output";
        // A failed import must end on its only error; a second error, or a note after the error,
        // breaks this.
        if (lines.errors != 1 || !lines.errorLast) return "import: not exactly one error, last: " + first.err;
        return {};
    }
    if (lines.errors != 0) return "import: status 0 with an error: " + first.err;

    // This file is written to the current directory, which is where runCase's relative
    // "network.xgmml" also lies.
    writeFile("imported.xgmml", first.out);
    ImportRun second = importFile("imported.xgmml");
    if (second.status != 0) return "import of the output: status " + std::to_string(second.status) + ": " + second.err;
    // Importing must be idempotent: re-importing the output reproduces it byte for byte.
    if (second.out != first.out) return "import of the output changes it";
    // The quiet summary reports zero added names and arrows and zero copied members; any other
    // note on the second run means the import altered its own output.
    Lines again = readLines(second.err, "imported.xgmml", "quorvel-import: note: imported.xgmml: 0 canonicalNames and 0 "
                                        "cy:targetArrows added, 0 group members copied into the top graph, ");
    if (again.notes != 0) return "import of the output notes a change: " + second.err;
    return {};
}

}  // namespace quorvel::fuzz
