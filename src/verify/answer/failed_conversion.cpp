/*
 * Recognises what a failed conversion leaves behind: a blank model, and a query file whose lines
 * are the converter's diagnostics. isDiagnosticLine matches the shape of such a line.
 * refuseEmptyModel reads the query file only when the model is blank. Both refusing functions
 * throw Failure with the Content cause, so the run stops with advice instead of an XML or query
 * syntax error.
 */
#include "verify/answer/failed_conversion.h"

#include <string>

#include "base/failure.h"
#include "base/printable.h"

namespace quorvel::verify {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The first line of `text` that is not blank, trimmed.
std::string_view firstLine(std::string_view text) {
    std::size_t b = 0;
    while (b < text.size() && blank(text[b])) ++b;
    // Only the first non-blank line is looked at. An all-blank text leaves b at its end and gives
    // an empty view, which refuseEmptyModel takes as an empty model.
    std::size_t e = text.find('\n', b);
    if (e == std::string_view::npos) e = text.size();
    while (e > b && blank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

}  // namespace

bool isDiagnosticLine(std::string_view line) {
    constexpr std::string_view program = "quorvel";
    if (line.substr(0, program.size()) != program) return false;
    std::size_t i = program.size();
    // quorvel-check, quorvel-import...
    if (i < line.size() && line[i] == '-') {
        ++i;
        while (i < line.size() && line[i] >= 'a' && line[i] <= 'z') ++i;
    }
    // The program name must be followed directly by ": ", with at most a lowercase suffix after a
    // dash. So "quorvel-check: " passes, and "quorvelx: " is no diagnostic.
    if (line.substr(i, 2) != ": ") return false;
    std::string_view rest = line.substr(i + 2);
    // The severity comes first, or after the place.
    for (std::string_view severity : {"error: ", "warning: ", "note: "}) {
        if (rest.substr(0, severity.size()) == severity) return true;
        // This also matches the severity after a place, so "quorvel: a.xml:3:1: error: x" is taken
        // as a diagnostic.
        if (rest.find(": " + std::string(severity)) != std::string_view::npos) return true;
    }
    return false;
}

void refuseEmptyModel(const Source& model, const char* queriesPath) {
    std::string_view bytes(model.data(), model.size());
    // Any non-blank text means the model is not empty and nothing is refused. Both failures below
    // are placed at the model's first byte.
    if (!firstLine(bytes).empty()) return;
    std::string diagnostic;
    if (queriesPath) {
        Source queries(queriesPath);
        try {
            queries.load();
            std::string_view line = firstLine(std::string_view(queries.data(), queries.size()));
            // The diagnostic is passed through printable before it is quoted in the message.
            if (isDiagnosticLine(line)) diagnostic = printable(line);
        } catch (const Failure&) {
            // Unreadable: the run reports it when it reads the queries.
        }
    }
    if (!diagnostic.empty())
        throw Failure(FailureCause::Content,
                      "the model file is empty, and " + printable(queriesPath) +
                          " holds quorvel's diagnostics instead of queries: the conversion failed; mend what they "
                          "report and convert again (the first: " + diagnostic + ")",
                      model.data());
    throw Failure(FailureCause::Content,
                  "the model file is empty: did the conversion fail? quorvel writes the model only when it "
                  "succeeds, and its diagnostics where the queries go (its standard error)",
                  model.data());
}

void refuseDiagnosticLine(std::string_view line, const char* where) {
    if (!isDiagnosticLine(line)) return;
    throw Failure(FailureCause::Content,
                  "this line is one of quorvel's diagnostics, not a query: the conversion that wrote this file "
                  "failed (and wrote no model); mend what it reports and convert again",
                  where);
}

}  // namespace quorvel::verify
