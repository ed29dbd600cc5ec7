/*
 * Runs quorvel-check in process on one file and captures its standard output, then checks that
 * output in two passes. The first pass checks its form: every line but the last is a finding, the
 * last counts the errors and warnings, and each stop note follows a located error. The second
 * compares the findings with the converter's result by its exit status. Status 3 needs the one
 * parse failure at the converter's place, 4 needs a single stop there, and 0 needs no stop.
 */
#include "check_case.h"

#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "apps/quorvel-check/run.h"

namespace quorvel::fuzz {
namespace {

// Compared whole with ==, so any change to this wording makes every stop note count as an ordinary
// note.
constexpr std::string_view stopNote = "quorvel-check: note: quorvel stops at this error, the first it meets";
constexpr std::string_view mismatchText = "does not match the start tag";

// Splits at '\n' without an empty last element: "a\nb\n" gives {"a", "b"}, while "a\n\nb" keeps
// the empty middle line.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == text.size() ? end : end + 1);
    }
    return lines;
}

// A "PROGRAM: [network.xgmml:L:C: ]SEVERITY: MESSAGE" line, taken apart
// from the front, since a message may hold anything.
struct Line {
    std::string_view place;     // "network.xgmml:L:C", or empty
    std::string_view severity;  // empty when the line has not this form
};

// Consumes digits and the colon only on success, and leaves text untouched on failure; "12:5"
// returns true and leaves "5".
bool digitsThenColon(std::string_view& text) {
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    if (n == 0 || n >= text.size() || text[n] != ':') return false;
    text.remove_prefix(n + 1);
    return true;
}

// For "quorvel-check: network.xgmml:3:7: error: x", place is "network.xgmml:3:7" and severity is
// "error". If the place does not parse, rest still starts with the file name, and no severity
// matches.
Line parseLine(std::string_view line, std::string_view program) {
    Line parsed;
    std::string prefix = std::string(program) + ": ";
    if (line.substr(0, prefix.size()) != prefix) return parsed;
    std::string_view rest = line.substr(prefix.size());
    std::string_view file = "network.xgmml:";
    if (rest.substr(0, file.size()) == file) {
        std::string_view at = rest.substr(file.size());
        if (digitsThenColon(at) && digitsThenColon(at) && at.substr(0, 1) == " ") {
            // at points just past the column's colon, so subtracting one leaves that colon out;
            // at.substr(1) then skips the space.
            parsed.place = rest.substr(0, static_cast<std::size_t>(at.data() - rest.data()) - 1);
            rest = at.substr(1);
        }
    }
    for (std::string_view severity : {"error", "warning", "note"}) {
        if (rest.substr(0, severity.size()) == severity && rest.substr(severity.size(), 2) == ": ")
            parsed.severity = severity;
    }
    return parsed;
}

// The place of a located error line, or empty.
std::string_view placeOf(std::string_view line, std::string_view program) {
    Line parsed = parseLine(line, program);
    return parsed.severity == "error" ? parsed.place : std::string_view();
}

// Gives "1 error" but "0 errors" and "2 errors", matching the summary's plural form.
std::string counted(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

CheckerResult runChecker(const char* input) {
    char program[] = "quorvel-check";
    std::string path = input;
    // argv needs mutable strings, so the name and the path are copied into buffers that live
    // through the call.
    char* argv[] = {program, path.data(), nullptr};
    std::ostringstream out;
    std::ostringstream err;
    std::optional<check::CheckRun> state;
    CheckerResult result;
    // The checker's standard error is captured but dropped; only its exit status and standard
    // output are compared.
    result.status = runCheck(2, argv, out, err, state);
    result.out = out.str();
    return result;
}

std::string compareWithChecker(const CaseResult& conversion, const CheckerResult& checker) {
    std::string failure = "checker (status " + std::to_string(checker.status) + "): ";
    // Any status other than 0, 3, 4 or 5 is rejected before the output is looked at.
    if (checker.status != 0 && (checker.status < 3 || checker.status > 5)) return failure + "bad exit status";
    std::vector<std::string_view> lines = linesOf(checker.out);
    // The last line is the summary, and the output must end with a newline, so the summary is
    // complete.
    if (lines.empty() || checker.out.back() != '\n') return failure + "no summary line";
    std::size_t errors = 0, warnings = 0, stops = 0;
    std::string_view stopPlace;
    // The summary line is left out of the loop; a '\r' anywhere in a finding rejects it.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string_view line = lines[i];
        Line parsed = parseLine(line, "quorvel-check");
        if (parsed.severity.empty() || line.find('\r') != std::string_view::npos)
            return failure + "not a finding: " + std::string(line);
        if (line == stopNote) {
            // stopPlace keeps the place of the error before the latest note; this is only used
            // when exactly one stop is found.
            if (i == 0 || placeOf(lines[i - 1], "quorvel-check").empty())
                return failure + "the stop note does not follow a located error";
            ++stops;
            stopPlace = placeOf(lines[i - 1], "quorvel-check");
        } else if (parsed.severity == "error") {
            ++errors;
        } else if (parsed.severity == "warning") {
            ++warnings;
        }
    }
    if (lines.back() != counted(errors, "error") + ", " + counted(warnings, "warning"))
        return failure + "the summary \"" + std::string(lines.back()) + "\" does not count the findings";

    // The converter's standard error is parsed from its front as one line, so text after its first
    // line does not affect the place.
    std::string_view converterLine = conversion.err;
    switch (conversion.status) {
    case 3: {
        // One error is the parse failure; the others are end tags that do
        // not match, which the converter lets by. An element left open is
        // placed at its start tag and names the converter's place.
        std::vector<std::string_view> failures;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (!placeOf(lines[i], "quorvel-check").empty() && lines[i].find(mismatchText) == std::string_view::npos)
                failures.push_back(lines[i]);
        std::string_view at = placeOf(converterLine, "quorvel");
        bool same = failures.size() == 1 && !at.empty() && placeOf(failures[0], "quorvel-check") == at;
        // at.find(':') + 1 drops "network.xgmml:" and keeps "L:C"; when at is empty, npos + 1
        // wraps to 0, and leftOpen is false anyway.
        std::string fileEnd = "the file ends at " + std::string(at.substr(at.find(':') + 1)) + " before its end tag";
        bool leftOpen = failures.size() == 1 && !at.empty() &&
                        converterLine.find("unexpected end of data") != std::string_view::npos &&
                        failures[0].find(fileEnd) != std::string_view::npos;
        // The checker must also exit with 3, and its one non-mismatch failure must either share
        // the converter's place or report the element left open at the file's end.
        if (checker.status != 3 || !(same || leftOpen))
            return failure + "the converter fails to parse at another place: " + conversion.err + checker.out;
        break;
    }
    case 4:
        // Status 4 needs exactly one stop note, and the located error before it must carry the
        // converter's place.
        if (stops != 1 || stopPlace != placeOf(converterLine, "quorvel"))
            return failure + "no single stop at the converter's place: " + conversion.err + checker.out;
        break;
    case 0:
        if (stops != 0) return failure + "a stop marked where the converter converts:\n" + checker.out;
        break;
    // For any other status only the form checks above apply; an empty result means the two agree.
    default: break;
    }
    return {};
}

}  // namespace quorvel::fuzz
