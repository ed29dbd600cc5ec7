// A run's answers: each query in turn, printed in the style of the model
// checker's command-line verifier so that scripts reading its output can
// read these.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "verify/model/model.h"
#include "verify/answer/query_reader.h"
#include "verify/stochastic/run_options.h"

namespace quorvel::verify {

// How Pr queries (and simulate's distributions) are answered: exactly over
// the reachable states, by runs, or exactly when the states fit the budget
// and by runs otherwise.
enum class Method { Auto, Exact, Runs };

struct VerifyOptions {
    std::string queryPath;     // as given, for "Verifying formula N at PATH:LINE"
    bool trace = false;        // print the shortest witness or counterexample
    bool stats = false;        // print states stored, bytes per state and time per query
    std::size_t maxStates = 0; // 0: defaultStateBudget()
    Method method = Method::Auto;
    double precision = 1e-9;   // of an exact probability
    std::size_t grid = 21;     // the times of simulate's exact distribution
    // simulate and Pr queries, and the E<> fallback, are answered by
    // stochastic runs with these options; when null they are not checked.
    const stochastic::RunOptions* runs = nullptr;
};

// States stored before a search gives up: as many as fit in about 2 GiB
// with the set's index, and no more than 100 million.
std::size_t defaultStateBudget(std::size_t packedBytes);

struct Answers {
    std::size_t exact = 0;      // answered exactly
    std::size_t notExact = 0;   // budget or memory ran out, or a kind the engine does not answer
    std::size_t stochastic = 0; // simulate and Pr, left to stochastic runs
    bool interrupted = false;   // Ctrl-C during runs: the queries after it were not begun
};

// Throws Failure (Content) on an evaluation error, after printing the
// answers before it.
Answers answerQueries(const Model& model, const std::vector<Query>& queries, const VerifyOptions& options,
                      std::ostream& out);

}  // namespace quorvel::verify
