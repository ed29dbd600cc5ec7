#include "verify_case.h"

#include <sstream>
#include <string>
#include <string_view>

#include "apps/quorvel-verify/run.h"
#include "base/failure.h"
#include "base/source.h"
#include "case_parts.h"
#include "loop_agreement.h"
#include "verify/answer/query_reader.h"
#include "verify/exact/reachability.h"
#include "verify/model/model_reader.h"
#include "work_directory.h"

namespace quorvel::fuzz {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Every line of the answers is one the program writes for a query.
std::string checkAnswers(std::string_view out) {
    for (std::size_t start = 0; start < out.size();) {
        std::size_t end = out.find('\n', start);
        if (end == std::string_view::npos) return "the answers do not end with a line feed";
        std::string_view line = out.substr(start, end - start);
        // A simulate query's answer adds each expression ("NAME:") and its
        // runs ("[0]: (0,1) ...").
        const bool runLines = (!line.empty() && line.back() == ':') || startsWith(line, "[");
        if (!startsWith(line, "Verifying formula ") && !startsWith(line, " -- ") && !startsWith(line, "    ") &&
            !startsWith(line, "model.xml: the model is in the subset") && !runLines)
            return "an answer line of unknown form: " + std::string(line);
        start = end + 1;
    }
    return {};
}

std::string checkDiagnostic(std::string_view err) {
    bool placed = err.find(": error: ") != std::string_view::npos;
    if (!startsWith(err, "quorvel-verify: error: ") && !(startsWith(err, "quorvel-verify: ") && placed))
        return "the diagnostic is not a \"quorvel-verify: ... error: ...\" line: " + std::string(err);
    if (err.find('\n') != err.size() - 1) return "the diagnostic is not exactly one line: " + std::string(err);
    return {};
}

// The exact engine's two loops agree on every E<> and A[] query of a
// model and query file that read, wherever the packed loop applies, with
// the run's budget, with and without a witness.
std::string checkLoops(std::string_view modelText, std::string_view queryText, std::size_t maxStates) {
    Source modelSource("model.xml"), querySource("model.q");
    modelSource.assign(modelText.data(), modelText.size());
    querySource.assign(queryText.data(), queryText.size());
    try {
        verify::Model model = verify::readModel(modelSource);
        std::vector<verify::Query> queries = verify::readQueries(querySource, model);
        verify::Reachability engine(model);
        for (const verify::Query& q : queries) {
            if (q.kind != verify::QueryKind::Reachable && q.kind != verify::QueryKind::Invariant) continue;
            if (!engine.packedLoop(q.formula)) continue;
            for (bool witness : {false, true}) {
                std::string difference = verify::test::loopDifference(model, engine, q.formula,
                                                                      q.kind == verify::QueryKind::Invariant, maxStates, witness);
                if (!difference.empty()) return "the exact engine's loops differ on " + q.text + ": " + difference;
            }
        }
    } catch (const Failure&) {
        // A model or query the run refused: its diagnostic is checked above.
    }
    return {};
}

}  // namespace

CaseResult runVerifyCase(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t cut = text.find(partSeparator);
    bool queries = cut != std::string_view::npos;
    // Budgets that keep one case well under the fuzzer's timeout: the
    // exact search's states, the firings of each run that tries an E<> the
    // search left undecided (100 runs of a million by default), and the
    // firings of each simulate and Pr query's runs together (a rate of
    // 10^7 needs 10^9 firings for a horizon of 200). Runs the budget cuts
    // short end as at Ctrl-C, with status 130.
    constexpr std::size_t maxStates = 5000;
    constexpr std::uint64_t firingBudget = 500000;
    char program[] = "quorvel-verify", model[] = "model.xml", query[] = "model.q", trace[] = "--trace",
         budget[] = "--max-states=5000", firings[] = "--reach-firings=20000";
    char* argv[] = {program, model, trace, budget, firings, query, nullptr};
    std::ostringstream out, err;
    CaseResult result;
    {
        WorkDirectory here;
        writeFile(model, text.substr(0, cut));
        if (queries) writeFile(query, text.substr(cut + partSeparator.size()));
        result.status = runVerify(queries ? 6 : 5, argv, out, err, nullptr, firingBudget);
    }
    result.out = out.str();
    result.err = err.str();
    if (result.status == 130) {
        // Only the firing budget stops runs here; what was answered before
        // it is in the usual form, and one note says the runs were cut.
        result.failure = checkAnswers(result.out);
        if (result.failure.empty() && !startsWith(result.err, "quorvel-verify: note: interrupted"))
            result.failure = "a run stopped by the firing budget without its note: " + result.err;
    } else if (result.status < 0 || result.status > 6 || result.status == 1) {
        result.failure = "exit status " + std::to_string(result.status);
    } else if (result.status == 0 || result.status == 6) {
        if (!result.err.empty()) result.failure = "a diagnostic on a run that answered: " + result.err;
        else result.failure = checkAnswers(result.out);
    } else {
        result.failure = checkDiagnostic(result.err);
        if (result.failure.empty() && !result.out.empty())
            result.failure = result.status == 4 ? checkAnswers(result.out)
                                                : "status " + std::to_string(result.status) + " after answers";
    }
    if (result.failure.empty() && queries)
        result.failure = checkLoops(text.substr(0, cut), text.substr(cut + partSeparator.size()), maxStates);
    return result;
}

}  // namespace quorvel::fuzz
