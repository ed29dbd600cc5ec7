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

ImportRun importFile(std::string path) {
    char program[] = "quorvel-import";
    char* argv[] = {program, path.data(), nullptr};
    std::ostringstream out;
    std::ostringstream err;
    std::optional<Import> state;
    int status = runImport(2, argv, out, err, state);
    return ImportRun{status, out.str(), err.str()};
}

// The first line of `err` that breaks the form, or counts of its errors
// and of its notes other than `quietSummary`.
struct Lines {
    std::string foreign;
    std::size_t errors = 0;
    std::size_t notes = 0;
    bool errorLast = false;
};

Lines readLines(std::string_view err, std::string_view quietSummary) {
    Lines lines;
    while (!err.empty()) {
        std::size_t end = err.find('\n');
        if (end == std::string_view::npos) {
            lines.foreign = std::string(err) + " (no line feed)";
            return lines;
        }
        std::string_view line = err.substr(0, end);
        err.remove_prefix(end + 1);
        if (line.substr(0, 16) != "quorvel-import: " && lines.foreign.empty()) lines.foreign = std::string(line);
        bool error = line.find(": error: ") != std::string_view::npos;
        if (error) ++lines.errors;
        if (line.find(": note: ") != std::string_view::npos && line.substr(0, quietSummary.size()) != quietSummary)
            ++lines.notes;
        lines.errorLast = error;
    }
    return lines;
}

}  // namespace

std::string checkImport(const char* path) {
    ImportRun first = importFile(path);
    if (first.status < 0 || first.status > 5 || first.status == 1)
        return "import: exit status " + std::to_string(first.status);
    Lines lines = readLines(first.err, "");
    if (!lines.foreign.empty()) return "import: a line that is not the program's: " + lines.foreign;
    if (first.status != 0) {
        if (!first.out.empty()) return "import: status " + std::to_string(first.status) + " with output";
        if (lines.errors != 1 || !lines.errorLast) return "import: not exactly one error, last: " + first.err;
        return {};
    }
    if (lines.errors != 0) return "import: status 0 with an error: " + first.err;

    writeFile("imported.xgmml", first.out);
    ImportRun second = importFile("imported.xgmml");
    if (second.status != 0) return "import of the output: status " + std::to_string(second.status) + ": " + second.err;
    if (second.out != first.out) return "import of the output changes it";
    Lines again = readLines(second.err, "quorvel-import: note: imported.xgmml: 0 canonicalNames and 0 "
                                        "cy:targetArrows added, 0 group members copied into the top graph, ");
    if (again.notes != 0) return "import of the output notes a change: " + second.err;
    return {};
}

}  // namespace quorvel::fuzz
