// A Pr[<=T](<> f) or Pr[<=T]([] f) query answered by the method asked
// for: exactly over the reachable states (verify/transient), by runs, or
// (auto) exactly when the states fit the budget and by runs otherwise,
// saying which and why.
#pragma once

#include <cstddef>
#include <ostream>

#include "verify/answer/engines.h"
#include "verify/answer/query_reader.h"

namespace quorvel::verify {

enum class Answered { Exact, NotExact, Stochastic, NotChecked, Interrupted };

// `place`: the query's place in its file (from 0), for its runs' streams.
// Throws Failure as the engines do.
Answered answerProbability(Engines& engines, const stochastic::ProbabilityQuery& query, std::size_t place,
                           std::ostream& out);

// The probability of the query exactly, when the method lets it be and the
// chain fits; else false with the reason in `why`. Prints nothing but
// --stats' line.
struct ExactValue {
    bool decided = false;
    double probability = 0;
    double error = 0;
    std::size_t states = 0, iterations = 0;
    std::string why;  // not decided: the reason
};
ExactValue exactValue(Engines& engines, const stochastic::ProbabilityQuery& query, std::ostream& out);

// simulate with --method exact: the exact distribution of each expression
// on the grid. False when the budget or memory ran out (said).
bool answerExactSimulate(Engines& engines, const stochastic::SimulateQuery& query, std::ostream& out);

// The probability as printed: as many digits as the precision warrants,
// and at least seven.
std::string probabilityText(double p, double precision);

}  // namespace quorvel::verify
