/*
 * Runs one fuzz case through the converter in process and reports the first invariant it breaks.
 * runCase splits the case and writes the network and templates into a fresh working directory.
 * While that directory exists it runs the converter, the checker, the scan oracle and the
 * importer. After the directory is gone it judges the converter's status and streams, and only
 * while those hold does it consult the nesting oracle, the scan result, the checker comparison and
 * the import result, in that order.
 */
#include "fuzz_case.h"

#include <optional>
#include <sstream>
#include <string_view>

#include "case_parts.h"
#include "check_case.h"
#include "import_check.h"
#include "apps/quorvel/run.h"
#include "nesting_oracle.h"
#include "scan_oracle.h"
#include "work_directory.h"

namespace quorvel::fuzz {
namespace {

// substr clamps at the end of the text, so a prefix longer than the text compares unequal rather
// than throwing.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A failed run must leave standard output empty and write one diagnostic line, either "quorvel:
// error: ..." or "quorvel: " plus a place and then ": error: ".
std::string checkFailedRun(const CaseResult& result) {
    if (!result.out.empty())
        return "status " + std::to_string(result.status) + " but " + std::to_string(result.out.size()) +
               " bytes on standard output";
    std::string_view err = result.err;
    bool placed = err.find(": error: ") != std::string_view::npos;
    if (!startsWith(err, "quorvel: error: ") && !(startsWith(err, "quorvel: ") && placed))
        return "the diagnostic is not a \"quorvel: ... error: ...\" line: " + result.err;
    // The first line feed must be the last byte: "x\n" passes, while "x\ny\n" fails, and so does
    // "x", whose npos differs from 0.
    if (err.find('\n') != err.size() - 1) return "the diagnostic is not exactly one line: " + result.err;
    return {};
}

std::string checkSuccessfulRun(const CaseResult& result, const CaseParts& parts) {
    // The writer copies the header up to its first zero byte.
    std::string header(parts.templates[0].c_str());
    if (!startsWith(result.out, header + "<declaration>int[0,2147483647] "))
        return "the model does not begin with the header and the declaration";
    if (!endsWith(result.out, ";</system></nta>")) return "the model does not end with \";</system></nta>\"";
    if (!endsWith(result.err, " }\n")) return "the queries do not end with the simulation query";
    return {};
}

}  // namespace

CaseResult runCase(const std::uint8_t* data, std::size_t size) {
    CaseParts parts = splitCase(data, size);
    // run takes char**, so the program name and input name live in writable arrays and not in
    // string literals; argc 2 matches the two non-null entries.
    char program[] = "quorvel";
    char input[] = "network.xgmml";
    char* argv[] = {program, input, nullptr};
    std::ostringstream out;
    std::ostringstream err;
    CaseResult result;
    std::string importFailure;
    CheckerResult checker;
    std::string scanFailure;
    {
        // Every file is created and read inside this block, because the destructor returns to the
        // previous directory and removes this one; only strings and statuses leave it.
        WorkDirectory here;
        writeFile(input, parts.network);
        for (std::size_t i = 0; i < templateCount; ++i) writeFile(templatePaths[i], parts.templates[i]);
        std::optional<Conversion> state;
        result.status = run(2, argv, out, err, state);
        // The checker, scan oracle and importer must read the files before the directory goes
        // away, so their verdicts are only stored here and weighed after the conversion's own
        // checks.
        checker = runChecker(input);
        scanFailure = checkScanReading(parts.network);
        // The importer reads the same network; the conversion's invariants
        // come first in the report.
        importFailure = checkImport(input);
    }
    result.out = out.str();
    result.err = err.str();

    // Status 1 or anything outside 0..5 fails outright; for example, 6 gives "exit status 6", and
    // 2..5 go to the failed-run check.
    if (result.status < 0 || result.status > 5 || result.status == 1)
        result.failure = "exit status " + std::to_string(result.status);
    else if (result.status != 0)
        result.failure = checkFailedRun(result);
    else
        result.failure = checkSuccessfulRun(result, parts);
    // Each later verdict is taken only while no earlier one failed, so the report names one
    // failure in the order output, nesting, scan, checker, import.
    if (result.failure.empty()) result.failure = checkNestingScan(parts.network);
    if (result.failure.empty()) result.failure = scanFailure;
    if (result.failure.empty()) result.failure = compareWithChecker(result, checker);
    if (result.failure.empty()) result.failure = importFailure;
    return result;
}

}  // namespace quorvel::fuzz
