// The queries of a query file: one per line, blank lines and // comments
// skipped, every one read and compiled before any is answered. The exact
// engine answers E<>, A[], E[] and A<> over state formulas (with
// P.location tests and deadlock); simulate and Pr queries go to
// stochastic runs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/source.h"
#include "verify/model/model.h"
#include "verify/stochastic/stochastic_query.h"

namespace quorvel::verify {

enum class QueryKind {
    Reachable,       // E<> f
    Invariant,       // A[] f
    ExistsGlobally,  // E[] f
    Inevitable,      // A<> f
    Simulate,        // simulate ...
    Probability,     // Pr ...
    Expectation,     // E[<=T; N](max: e), (min: e)
    Bound,           // sup: e, inf: e, bounds: e (each with an optional {cond})
    LeadsTo,         // p --> q; `formula` is p && !q
    Unsupported,     // a kind of query the built-in engine does not answer
};

struct Query {
    QueryKind kind = QueryKind::Reachable;
    Program formula;       // the state formula f (exact kinds)
    stochastic::SimulateQuery simulate;        // Simulate
    stochastic::ProbabilityQuery probability;  // Probability
    stochastic::ExpectationQuery expectation;  // Expectation
    // Bound: which, the condition (empty: every state) and the expressions.
    std::string boundWord;
    Program condition;
    std::vector<Program> values;
    std::vector<std::string> valueTexts;
    std::size_t line = 0;  // from 1, in the query file
    std::string text;      // the line, without surrounding white space
    std::string reason;    // Unsupported: what it is
    const char* where = nullptr;
};

// Reads every query of the loaded file, compiled against the model.
// Throws Failure (Content) at the first query that does not parse or is
// ill-typed.
std::vector<Query> readQueries(const Source& queries, const Model& model);

}  // namespace quorvel::verify
