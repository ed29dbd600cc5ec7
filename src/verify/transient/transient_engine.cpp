/*
 * Answers the transient queries exactly. It builds the rate matrix over all reachable states,
 * refuses chains whose uniformization would need too many products, and otherwise starts from the
 * initial state. probability() makes the goal states absorbing and reads the goal probability at
 * the horizon. distribution() advances the state probabilities from one sampling time to the next
 * and adds each state's recorded values, weighted by its probability, to the summary. Each query
 * hands its matrix back to spare_ when it returns, so the next build reuses its memory.
 */
#include "verify/transient/transient_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "verify/transient/rate_matrix.h"
#include "verify/transient/uniformization.h"

namespace quorvel::transient {

namespace {

// Lambda * T when the products it needs are more work than maxTransientWork, else 0.
double tooStiff(const RateMatrix& m, double time) {
    // Lambda is the largest exit rate. The estimate is Lambda*T plus a margin of 8*sqrt(Lambda*T)
    // + 8 products, each costing one multiply-add per jump and per state. For example, Lambda*T =
    // 100 gives 188 products.
    double lambda = 0;
    for (double e : m.exit) lambda = std::max(lambda, e);
    const double products = lambda * time + 8 * std::sqrt(lambda * time) + 8;
    return products * static_cast<double>(m.transitions() + m.states()) > maxTransientWork ? lambda * time : 0;
}

}  // namespace

std::size_t transientStateBudget(std::size_t packedBytes) {
    // Per state: its packed words and index slot, its row start, exit
    // rate and goal mark, two iterates, and about eight jumps of 12 bytes.
    const std::size_t words = (packedBytes + 7) / 8;
    // Example: 20 packed bytes make 3 words, so 24 + 6 + 8 + 8 + 1 + 16 + 96 = 159 bytes a state,
    // or about 13.5 million states in 2 GiB.
    const std::size_t perState = words * 8 + 6 + 8 + 8 + 1 + 16 + 8 * 12;
    return std::min<std::size_t>(100000000, (std::size_t{2} << 30) / perState);
}

ExactProbability TransientEngine::probability(verify::Reachability& states, const stochastic::ProbabilityQuery& query,
                                               std::size_t maxStates, double precision) {
    ExactProbability result;
    // [] f holds all the time up to T exactly when !f is not reached by then.
    MatrixBuild build =
        buildRateMatrix(model_, tables_, states, &query.formula, query.always, maxStates, nullptr, std::move(spare_));
    // Its destructor moves the matrix into spare_ on every return path after the build, the early
    // ones and a throw included.
    struct GiveBack {
        RateMatrix& from;
        RateMatrix& to;
        ~GiveBack() { to = std::move(from); }
    } giveBack{build.matrix, spare_};
    result.states = build.enumeration.states;
    result.outOfMemory = build.enumeration.outOfMemory;
    // The numbered states are given back when the matrix is whole; the
    // iteration's two vectors come after.
    result.memoryBytes = build.enumeration.memoryBytes + build.matrix.memoryBytes();
    const std::size_t matrixBytes = build.matrix.memoryBytes();
    // An unfinished build returns undecided, with the states and memory counted so far.
    if (!build.enumeration.exhausted) return result;
    result.states = build.matrix.states();
    // A stiff chain returns undecided with stiffness set to Lambda * T.
    result.stiffness = tooStiff(build.matrix, query.horizon);
    if (result.stiffness > 0) return result;
    const TransientProbability p = goalProbability(build.matrix, query.horizon, precision);
    result.decided = true;
    result.transitions = build.matrix.transitions();
    result.iterations = p.iterations;
    result.error = p.error;
    // With always the goal was !f, so the wanted probability is the complement.
    result.probability = query.always ? 1 - p.probability : p.probability;
    // The peak is the larger of the build's figure and the matrix plus two 8-byte iterates per
    // state.
    result.memoryBytes = std::max(result.memoryBytes, matrixBytes + build.matrix.states() * 16);
    return result;
}

ExactDistribution TransientEngine::distribution(verify::Reachability& states,
                                                const std::vector<verify::Program>& expressions, double horizon,
                                                std::size_t points, std::size_t maxStates, double precision) {
    return distribution(states, expressions, stochastic::GridSummary(0, horizon, points).times(), maxStates, precision);
}

ExactDistribution TransientEngine::distribution(verify::Reachability& states,
                                                const std::vector<verify::Program>& expressions,
                                                std::vector<double> times, std::size_t maxStates, double precision) {
    // With increasing times the last is the largest, and it bounds the stiffness check.
    const double horizon = times.empty() ? 0 : times.back();
    ExactDistribution result{false, false, 0, stochastic::GridSummary(expressions.size(), std::move(times))};
    MatrixBuild build = buildRateMatrix(model_, tables_, states, nullptr, false, maxStates, &expressions, std::move(spare_));
    struct GiveBack {
        RateMatrix& from;
        RateMatrix& to;
        ~GiveBack() { to = std::move(from); }
    } giveBack{build.matrix, spare_};
    result.states = build.enumeration.states;
    result.outOfMemory = build.enumeration.outOfMemory;
    result.memoryBytes = build.enumeration.memoryBytes + build.matrix.memoryBytes() + build.values.capacity() * 8;
    if (!build.enumeration.exhausted) return result;
    result.stiffness = tooStiff(build.matrix, horizon);
    if (result.stiffness > 0) return result;
    const std::size_t n = build.matrix.states(), width = expressions.size();
    result.transitions = build.matrix.transitions();
    const double lambda = uniformize(build.matrix);
    std::vector<double> p(n, 0.0);
    // All probability starts on state 0, the initial state.
    p[0] = 1;
    const std::vector<double>& at = result.summary.times();
    // Each step's error adds up: give each its share.
    const double share = precision / static_cast<double>(at.size());
    double last = 0;
    for (std::size_t g = 0; g < at.size(); ++g) {
        // p is advanced only over the gap since the previous time, so a time of 0 or a repeated
        // time takes no step.
        if (at[g] > last) result.error += advance(build.matrix, lambda, p, at[g] - last, share, result.iterations);
        last = at[g];
        // Only states with positive probability contribute, each adding its row of recorded values
        // weighted by p[i].
        for (std::size_t i = 0; i < n; ++i)
            if (p[i] > 0)
                for (std::size_t e = 0; e < width; ++e) result.summary.add(g, e, build.values[i * width + e], p[i]);
    }
    result.decided = true;
    result.memoryBytes = std::max(result.memoryBytes, build.matrix.memoryBytes() + build.values.capacity() * 8 + n * 32);
    return result;
}

}  // namespace quorvel::transient
