/*
 * Answers a block of query text against a compiled model the way the verifier's command line
 * would. The text is wrapped as a named source, parsed into queries against the model, and
 * answered with run options that carry the request's seed and the caller's stop flag. A Failure
 * becomes one diagnostic line in the verifier's format, and running out of memory becomes a fixed
 * line. `text` is taken after the try, so answers printed before a failure are still returned.
 */
#include "studio/query_answers.h"

#include <new>
#include <sstream>

#include "base/diagnostic.h"
#include "base/failure.h"
#include "base/source.h"
#include "verify/answer/query_reader.h"
#include "verify/answer/verification.h"
#include "verify/stochastic/run_options.h"

namespace quorvel::studio {

QueryAnswers answerQueryText(const verify::Model& model, const QueryRequest& request, std::atomic<int>& stop) {
    QueryAnswers answers;
    Source queries(request.fileName);
    queries.assign(request.text.data(), request.text.size());
    std::ostringstream out;
    try {
        const std::vector<verify::Query> list = verify::readQueries(queries, model);
        stochastic::RunOptions runs;
        runs.seed = request.seed;
        runs.stop = &stop;
        runs.progressFd = -1;
        verify::VerifyOptions options;
        options.queryPath = request.fileName;
        options.trace = request.trace;
        options.runs = &runs;
        answers.notExact = verify::answerQueries(model, list, options, out).notExact != 0;
    } catch (const Failure& e) {
        std::ostringstream line;
        // The source is passed only when the failure's position lies inside the query text, so
        // that the diagnostic can quote it; other positions are reported without it.
        report(line, "quorvel-verify", queries.contains(e.where()) ? &queries : nullptr, e.where(), Severity::Error,
               e.what());
        answers.error = line.str();
    } catch (const std::bad_alloc&) {
        answers.error = "quorvel-verify: error: out of memory\n";
    }
    answers.text = out.str();
    return answers;
}

}  // namespace quorvel::studio
