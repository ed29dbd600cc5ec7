/*
 * Answers each compiled query in file order and prints the verdicts. Simulate, Pr and E[] queries
 * go to mean-field answers, stochastic runs or exact helpers depending on the options. Bound and
 * unsupported queries are settled by their own branches. E<>, A[] and leads-to queries go to a
 * budgeted exact search, and E<> may fall back to runs. Each answer is tallied into Answers, and
 * an interrupt during runs or a stop request after an undecided search returns early with the
 * tally so far.
 */
#include "verify/answer/verification.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>

#include "verify/exact/reachability.h"
#include "verify/stochastic/stochastic_engine.h"
#include "verify/answer/bound_answer.h"
#include "verify/answer/engines.h"
#include "verify/answer/mean_field_answer.h"
#include "verify/answer/probability_answer.h"
#include "verify/answer/trace.h"

namespace quorvel::verify {
namespace {

// Prints one stats line per exact query; the bytes per state divide the search's memory by its
// stored states.
void printStats(std::ostream& out, const SearchResult& r, const Reachability& engine, double seconds) {
    char line[256];
    // A search that stored no states reports 0 rather than dividing by zero.
    double perState = r.states ? static_cast<double>(r.memoryBytes) / static_cast<double>(r.states) : 0;
    std::snprintf(line, sizeof line,
                  "    states: %zu stored, %zu bytes packed each (%zu bits), %.1f bytes per state in memory; %.6f s of processor time\n",
                  r.states, engine.stateBytes(), engine.stateBits(), perState, seconds);
    out << line;
}

// The processor time of this thread: on a shared machine it measures the
// search, where the wall clock measures the neighbours too.
double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Running out of memory is reported ahead of the budget message, since it may happen before the
// budget is reached.
std::string notDecided(const SearchResult& r, std::size_t budget) {
    if (r.outOfMemory)
        return " -- Formula is not decided exactly: memory ran out after " + std::to_string(r.states) + " states.";
    return " -- Formula is not decided exactly: the state budget of " + std::to_string(budget) +
           " states ran out before the search ended (raise it with --max-states).";
}

}  // namespace

std::size_t defaultStateBudget(std::size_t packedBytes) {
    // Per state: its slot in the visited set, its copy in the queue and a
    // witness's parent of 4 bytes. A compact slot (remainder and distance)
    // is within the state's own size at the sizes a budget reaches; a
    // wider state is stored whole in a table at least 0.375 full.
    std::size_t perState = packedBytes <= 8 ? 2 * packedBytes + 4 : packedBytes * 8 / 3 + packedBytes + 4;
    // For example, 3 packed bytes cost 2*3+4 = 10 bytes each, so 2 GiB would allow 214748364
    // states and the cap of 100000000 applies; 16 bytes cost 42+16+4 = 62, giving 34636833.
    return std::min<std::size_t>(100000000, (std::size_t{2} << 30) / perState);
}

Answers answerQueries(const Model& model, const std::vector<Query>& queries, const VerifyOptions& options,
                      std::ostream& out) {
    Answers answers;
    Engines engines(model, options);
    // Tallies one stochastic-side answer and returns false once runs were interrupted, which tells
    // the caller to stop; not-checked answers count as stochastic.
    auto count = [&](Answered a) {
        switch (a) {
        case Answered::Exact: ++answers.exact; break;
        case Answered::NotExact: ++answers.notExact; break;
        case Answered::Stochastic:
        case Answered::NotChecked: ++answers.stochastic; break;
        case Answered::Interrupted:
            ++answers.stochastic;
            answers.interrupted = true;
            break;
        }
        out.flush();
        return !answers.interrupted;
    };
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const Query& q = queries[i];
        // The header of each query numbers it from 1 and gives its path and line, as scripts
        // reading the output expect.
        out << "Verifying formula " << i + 1 << " at " << options.queryPath << ':' << q.line << '\n';
        switch (q.kind) {
        case QueryKind::Simulate:
        case QueryKind::Probability:
            // Mean-field answers take precedence over every other method for both simulate and Pr
            // queries.
            if (options.runs && options.runs->meanField) {
                answerByMeanField(model, queries, i, *options.runs, out);
                ++answers.stochastic;
                continue;
            }
            if (q.kind == QueryKind::Probability) {
                if (!count(answerProbability(engines, q.probability, i, out))) return answers;
                continue;
            }
            // With the exact method, a simulate query counts as exact only when the exact helper
            // reports success.
            if (options.method == Method::Exact) {
                if (answerExactSimulate(engines, q.simulate, out)) ++answers.exact;
                else ++answers.notExact;
                out.flush();
                continue;
            }
            if (options.runs) {
                ++answers.stochastic;
                if (engines.runs().simulate(q.simulate, i, out).interrupted) {
                    answers.interrupted = true;
                    return answers;
                }
                continue;
            }
            // Without run options, simulate queries are left unchecked and still counted as
            // stochastic.
            out << " -- Not checked: simulate queries need stochastic runs, which the exact engine does not make.\n";
            ++answers.stochastic;
            out.flush();
            continue;
        // E[] expectation queries are refused under the exact method (counted not exact); without
        // runs they are unchecked (counted stochastic).
        case QueryKind::Expectation:
            if (options.method == Method::Exact) {
                out << " -- Not checked: E[...](max: ...) and (min: ...) are answered by runs only, not with --method "
                       "exact.\n";
                ++answers.notExact;
            } else if (!options.runs) {
                out << " -- Not checked: E[...] queries need stochastic runs, which the exact engine does not make.\n";
                ++answers.stochastic;
            } else {
                ++answers.stochastic;
                if (engines.runs().expectation(q.expectation, i, out).interrupted) {
                    answers.interrupted = true;
                    return answers;
                }
            }
            out.flush();
            continue;
        // Bound queries are handled wholly by answerBound; its result chooses exact or not exact.
        case QueryKind::Bound:
            if (answerBound(engines, q, out)) ++answers.exact;
            else ++answers.notExact;
            out.flush();
            continue;
        // Unsupported queries print the reason found while reading the query file.
        case QueryKind::Unsupported:
            out << " -- Not checked: " << q.reason << ".\n";
            ++answers.notExact;
            out.flush();
            continue;
        // The remaining kinds, E<>, A[], E[], A<> and leads-to, fall through to the exact engine
        // below.
        default: break;
        }
        Reachability& engine = engines.exact();
        // The state budget is taken from the engines for every search in this loop.
        std::size_t budget = engines.searchBudget();
        double start = cpuSeconds();
        SearchResult r;
        bool satisfied = false;
        bool trace = false;
        switch (q.kind) {
        case QueryKind::Reachable:
            r = engine.search(q.formula, false, budget, options.trace);
            satisfied = r.found;
            trace = r.found;
            break;
        case QueryKind::LeadsTo:  // fails exactly where p && !q is reachable
            r = engine.search(q.formula, false, budget, options.trace);
            satisfied = !r.found;
            trace = r.found;
            break;
        case QueryKind::Invariant:
            // A[] is satisfied when this search, run with its second argument true, finds nothing;
            // a find is the counterexample.
            r = engine.search(q.formula, true, budget, options.trace);
            satisfied = !r.found;
            trace = r.found;
            break;
        case QueryKind::ExistsGlobally:
        // E[] and A<> are decided only from the initial state, so the result is marked exhausted
        // with one state.
        case QueryKind::Inevitable:
            satisfied = engine.holdsInitially(q.formula);
            r.exhausted = true;
            r.states = 1;
            break;
        default: break;
        }
        double seconds = cpuSeconds() - start;
        // A find or a full search decides the query either way; anything else ran out of budget or
        // memory.
        if (r.found || r.exhausted) {
            out << (satisfied ? " -- Formula is satisfied.\n" : " -- Formula is NOT satisfied.\n");
            ++answers.exact;
            // A path is printed only when one was found and tracing was asked for.
            if (trace && options.trace) printTrace(out, model, r.witness);
        } else if (q.kind == QueryKind::Reachable && options.runs && options.runs->reachByRuns &&
                   engines.runs().reach(q.formula, i, out).reached) {
            // A run that reaches the formula is a path of the model.
            ++answers.exact;
        } else {
            // Undecided: for E<> with runs enabled, the run summary follows the reason.
            out << notDecided(r, budget);
            if (q.kind == QueryKind::Reachable && options.runs && options.runs->reachByRuns)
                out << "\n    (" << engines.runs().reachSummary() << ")";
            out << '\n';
            ++answers.notExact;
            // A stop request seen after an undecided search ends the whole loop, not only this
            // query.
            if (options.runs && options.runs->stop && options.runs->stop->load() == stochastic::Stopping) {
                answers.interrupted = true;
                return answers;
            }
        }
        // Stats are printed for every query that reaches the exact branch, including decided ones.
        if (options.stats) printStats(out, r, engine, seconds);
        out.flush();
    }
    return answers;
}

}  // namespace quorvel::verify
