// The statistical queries, read from a query's text and compiled against
// the model:
//   simulate N [<=T] { e1, ... }     N runs (quorvel writes this form)
//   simulate [<=T] { e1, ... }       one run
//   simulate [<=T; N] { e1, ... }    N runs
//   Pr[<=T](<> f)                    the probability that f holds by time T
//   Pr[<=T]([] f)                    ... that f holds all the time up to T
//   Pr[<=T](<> f) >= P, <= P          a hypothesis about it
//   E[<=T; N](max: e), (min: e)      the mean of each run's extreme of e
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "verify/model/model.h"
#include "verify/model/placed_text.h"
#include "verify/model/program.h"

namespace quorvel::stochastic {

struct SimulateQuery {
    std::string text;  // the query as written, for the plot's title
    bool filtered = false;  // "simulate ... { ... } : f": read and checked, not answered
    std::uint64_t runs = 1;
    double horizon = 0;
    std::vector<std::string> names;        // each expression as written
    std::vector<verify::Program> watched;  // compiled to doubles
};

// Pr(...) >= P and <= P: a hypothesis about the probability; Pr(...) >=
// Pr(...) and <=: a comparison of two (`other`, with `otherAtLeast`).
enum class Comparison : std::uint8_t { None, AtLeast, AtMost, WithAnother };

struct ProbabilityQuery {
    double horizon = 0;
    bool always = false;  // [] f rather than <> f
    std::string formulaText;
    verify::Program formula;
    Comparison comparison = Comparison::None;
    double bound = 0;     // P, in [0, 1]
    std::shared_ptr<const ProbabilityQuery> other;  // WithAnother
    bool otherAtLeast = true;                       // >= rather than <=
};

// E[<=T; N](max: e) and E[<=T; N](min: e): the mean over N runs of each
// run's largest (smallest) value of e up to T.
struct ExpectationQuery {
    double horizon = 0;
    std::uint64_t runs = 1;
    bool largest = true;
    std::string valueText;
    verify::Program value;  // compiled to a double
};

// `text` is one query, its first word the kind. Throw Failure (Content)
// at the place of the first error.
SimulateQuery readSimulate(const verify::PlacedText& text, const verify::Model& model);
ProbabilityQuery readProbability(const verify::PlacedText& text, const verify::Model& model);
ExpectationQuery readExpectation(const verify::PlacedText& text, const verify::Model& model);

}  // namespace quorvel::stochastic
