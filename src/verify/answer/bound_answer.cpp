/*
 * Answers bound queries by exact, exhaustive enumeration of the reachable states. The `Extremes`
 * visitor evaluates the query's condition and values in each state it is shown and keeps a minimum
 * and maximum per value. `answerBound` asks the exact engine to enumerate within the search
 * budget. When the search does not finish, it prints why and returns false; otherwise it prints,
 * for each value, the sup, the inf or the whole range.
 */
#include "verify/answer/bound_answer.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/failure.h"
#include "verify/model/evaluator.h"
#include "verify/model/state_text.h"

namespace quorvel::verify {
namespace {

class Extremes : public StateVisitor {
public:
    Extremes(const Model& model, const Query& q)
        : model_(model), q_(q), evaluator_(model), doubles_(initialState(model).doubles),
          low_(q.values.size(), std::numeric_limits<std::int64_t>::max()),
          high_(q.values.size(), std::numeric_limits<std::int64_t>::min()) {}

    bool state(std::uint32_t, const std::int32_t* ints, const std::vector<std::uint32_t>& enabled) override {
        // The evaluator is told whether this state has no enabled transitions, so query
        // expressions that depend on deadlock are evaluated per state.
        evaluator_.setDeadlocked(enabled.empty());
        // An empty condition counts every state, and a condition counts a state when it is
        // non-zero.
        if (q_.condition.empty() || integer(q_.condition, ints) != 0) {
            any_ = true;
            for (std::size_t e = 0; e < q_.values.size(); ++e) {
                const std::int64_t v = integer(q_.values[e], ints);
                low_[e] = std::min(low_[e], v);
                high_[e] = std::max(high_[e], v);
            }
        }
        return true;
    }
    void successor(std::size_t, std::uint32_t) override {}

    bool any() const { return any_; }
    std::int64_t low(std::size_t e) const { return low_[e]; }
    std::int64_t high(std::size_t e) const { return high_[e]; }

private:
    std::int64_t integer(const Program& p, const std::int32_t* ints) {
        try {
            return evaluator_.integer(p, ints, doubles_.data());
        } catch (const EvaluationError& e) {
            // An evaluation error is reported at the query's position, together with a description
            // of the state that caused it.
            throw Failure(FailureCause::Content,
                          std::string(e.what()) + " in the query, in the state " + describeState(model_, ints, true),
                          p.where);
        }
    }

    const Model& model_;
    const Query& q_;
    Evaluator evaluator_;
    std::vector<double> doubles_;
    bool any_ = false;
    std::vector<std::int64_t> low_, high_;
};

}  // namespace

bool answerBound(Engines& engines, const Query& q, std::ostream& out) {
    Reachability& states = engines.exact();
    const std::size_t budget = engines.searchBudget();
    Extremes extremes(engines.model, q);
    const Enumeration e = states.enumerate(budget, extremes);
    // An enumeration that stopped early, because the budget or memory ran out, decides nothing.
    if (!e.exhausted) {
        out << " -- Formula is not decided exactly: "
            << (e.outOfMemory ? "memory ran out after " + grouped(e.states) + " states."
                              : "the state budget of " + grouped(budget) +
                                    " states ran out before the search ended (raise it with --max-states).")
            << '\n';
        return false;
    }
    // For example, " (exact, over 1 reachable state)" for a single state, and the plural
    // otherwise.
    const std::string over = " (exact, over " + grouped(e.states) + (e.states == 1 ? " reachable state)" : " reachable states)");
    // When no state satisfied the condition, the extremes still hold their sentinels, so no values
    // are printed.
    if (!extremes.any()) {
        out << " -- " << q.boundWord << ": no reachable state satisfies the condition" << over << '\n';
        return true;
    }
    for (std::size_t v = 0; v < q.values.size(); ++v) {
        out << " -- " << q.boundWord << ": " << q.valueTexts[v];
        if (q.boundWord == "sup") out << " = " << extremes.high(v);
        else if (q.boundWord == "inf") out << " = " << extremes.low(v);
        else out << " in [" << extremes.low(v) << ", " << extremes.high(v) << "]";
        out << over << '\n';
    }
    return true;
}

}  // namespace quorvel::verify
