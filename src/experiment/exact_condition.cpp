/*
 * Solves one condition with the exact transient engine instead of simulation runs. solveExactly
 * phrases the observables and each threshold as quorvel-verify query texts and parses them against
 * the model. It then asks one TransientEngine, over one Reachability of the model, for the level
 * distribution at the sampling times and for each threshold's probability by until. Every engine
 * result passes requireDecided, which turns an undecided one into a Content failure naming the
 * condition. Reported error bounds are never below the verifier's default precision.
 * ExactCondition::at reads the stored summary per point and observable.
 */
#include "experiment/exact_condition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/failure.h"
#include "verify/answer/verification.h"
#include "verify/exact/reachability.h"
#include "verify/model/placed_text.h"
#include "verify/stochastic/stochastic_query.h"
#include "verify/transient/transient_engine.h"

namespace quorvel::experiment {
namespace {

// Puts a comma before every group of three digits counted from the right. For 1234567 (7 digits),
// commas go before i = 1 and i = 4, giving "1,234,567".
std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The observables and thresholds as quorvel-verify's queries read them,
// so that a level means here what it means in a query. The texts are
// ours and well-formed; a failure in them is no place of the user's.
template <class Read>
auto readOwnQuery(const std::string& text, Read read) -> decltype(read(verify::PlacedText::verbatim(text, text.data()))) {
    try {
        return read(verify::PlacedText::verbatim(text, text.data()));
    } catch (const Failure& e) {
        throw Failure(e.cause(), e.what());
    }
}

Failure notSolved(const std::string& condition, const char* where, const std::string& why) {
    return Failure(FailureCause::Content,
                   "--simulator exact: the condition " + condition + " " + why + "; give --simulator ssa for runs",
                   where);
}

template <class Result>
void requireDecided(const Result& r, std::size_t budget, const std::string& condition, const char* where) {
    if (r.decided) return;
    if (r.stiffness > 0) {
        char products[32];
        // %.3g keeps three significant digits, as 123456 prints as "1.23e+05".
        std::snprintf(products, sizeof products, "%.3g", r.stiffness);
        throw notSolved(condition, where,
                        "has a chain of " + grouped(r.states) + " states too stiff for the exact analysis (its fastest "
                        "rate times the time bound is " + products + ", as many matrix products)");
    }
    if (r.outOfMemory)
        throw notSolved(condition, where, "ran out of memory after " + grouped(r.states) + " states of the exact analysis");
    throw notSolved(condition, where,
                    "has more than " + grouped(budget) + " reachable states, the exact analysis's budget (--max-states)");
}

}  // namespace

PointSummary ExactCondition::at(std::size_t observable, std::size_t point) const {
    const stochastic::SummaryRow r = summary.row(point, observable);
    // The levels are integers, and so are the quantiles of their distribution.
    auto level = [](double x) { return static_cast<std::int32_t>(std::lround(x)); };
    return PointSummary{r.mean, r.sd, level(r.q05), level(r.q25), level(r.q50), level(r.q75), level(r.q95), true};
}

ExactCondition solveExactly(const verify::Model& model, const std::vector<Observable>& observables,
                            const std::vector<double>& times, double until,
                            const std::vector<std::optional<Threshold>>& thresholds, std::size_t maxStates,
                            const std::string& condition, const char* where) {
    std::string names;
    // The observables' model names are joined with ", ", as in "A, B".
    for (const Observable& o : observables) names += (names.empty() ? "" : ", ") + o.modelName;
    // Only the parsed query's watched expressions are used below; its time bound is not.
    const stochastic::SimulateQuery levels = readOwnQuery(
        "simulate [<=1] { " + names + " }", [&](const verify::PlacedText& t) { return stochastic::readSimulate(t, model); });

    const double precision = verify::VerifyOptions{}.precision;
    verify::Reachability states(model);
    // A maxStates of 0 takes the budget from transientStateBudget, sized by the bytes one state
    // needs.
    const std::size_t budget = maxStates ? maxStates : transient::transientStateBudget(states.stateBytes());
    transient::TransientEngine engine(model);
    ExactCondition result;
    // The same Reachability and budget are used for the distribution and for every threshold
    // below.
    transient::ExactDistribution d = engine.distribution(states, levels.watched, times, budget, precision);
    requireDecided(d, budget, condition, where);
    result.summary = std::move(d.summary);
    // The error bound is at least the precision, even when the engine reports a smaller one.
    result.error = std::max(d.error, precision);
    result.states = d.states;
    result.thresholds.assign(observables.size(), std::nullopt);
    result.thresholdErrors.assign(observables.size(), 0);
    for (std::size_t o = 0; o < observables.size(); ++o) {
        if (!thresholds[o]) continue;
        // Each threshold becomes a text like "Pr[<=1](<> MEK >= 5)". Its horizon is then replaced
        // by until, so the 1 in the text has no effect.
        stochastic::ProbabilityQuery query =
            readOwnQuery("Pr[<=1](<> " + observables[o].modelName + " >= " + std::to_string(thresholds[o]->level) + ")",
                         [&](const verify::PlacedText& t) { return stochastic::readProbability(t, model); });
        query.horizon = until;
        const transient::ExactProbability p = engine.probability(states, query, budget, precision);
        requireDecided(p, budget, condition, where);
        result.thresholds[o] = p.probability;
        result.thresholdErrors[o] = std::max(p.error, precision);
    }
    return result;
}

}  // namespace quorvel::experiment
