/*
 * Builds the compressed rate matrix by acting as the StateVisitor of the exact engine's
 * enumeration. For each state, state() opens a row, records expression values and the goal mark,
 * and computes one jump rate per enabled transition in jumps_. successor() is then called with an
 * index into those jumps and the target, and appends the jumps that leave the state with a
 * positive rate. A process's rate comes from the same RaceTables a run uses and is divided evenly
 * over its enabled transitions. buildRateMatrix() clears a reused matrix, runs the enumeration,
 * closes the last row and discards everything unless the enumeration was exhausted.
 */
#include "verify/transient/rate_matrix.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "base/failure.h"
#include "verify/model/evaluator.h"
#include "verify/model/state_text.h"
#include "verify/stochastic/rate_failure.h"

namespace quorvel::transient {
namespace {

// Doubles while small, then grows by a quarter: the jumps are most of the
// memory of a large chain, and a doubling would hold three times them at
// its peak.
template <class T>
void append(std::vector<T>& v, T value) {
    // Example: at a capacity of 1000 doubles (8000 bytes, under 64 MiB) it reserves 3024. At 16M
    // doubles (128 MiB) it reserves 20M.
    if (v.size() == v.capacity()) {
        const std::size_t n = v.capacity();
        v.reserve(n * sizeof(T) < (std::size_t{64} << 20) ? 2 * n + 1024 : n + n / 4);
    }
    v.push_back(value);
}

class MatrixBuilder : public verify::StateVisitor {
public:
    MatrixBuilder(const verify::Model& model, const stochastic::RaceTables& tables, const verify::Program* goal,
                  bool negate, RateMatrix& m, const std::vector<verify::Program>* recorded, std::vector<double>& values)
        : model_(model), tables_(tables), goal_(goal), negate_(negate), m_(m), recorded_(recorded), values_(values),
          evaluator_(model),
          state_(verify::initialState(model)), rates_(model.processes.size()), counts_(model.processes.size()) {
        // Lets state() map an enabled transition to its process without going back to the model.
        for (const verify::Transition& t : model.transitions) processOf_.push_back(t.process);
        // Process p's record in its location l > 0 is records[others + l - 1].
        for (std::uint32_t p = 0; p < model.processes.size(); ++p) {
            // A process joins checked_ when the record of any of its locations is marked checked.
            // Only these are tested for a positive rate while none of their transitions is
            // enabled.
            const stochastic::RateRecord& first = tables.records[p];
            bool checked = first.checked;
            for (std::size_t l = 1; !first.oneLocation && l < model.processes[p].locations.size(); ++l)
                checked = checked || tables.records[first.others + l - 1].checked;
            if (checked) checked_.push_back(p);
        }
    }

    bool state(std::uint32_t index, const std::int32_t* ints, const std::vector<std::uint32_t>& enabled) override {
        index_ = index;
        // A row starts at the number of jumps appended so far. Its exit starts at 0 and
        // successor() adds each jump it keeps.
        append<std::uint64_t>(m_.rowStart, m_.column.size());
        append(m_.exit, 0.0);
        if (recorded_) record(ints, enabled.empty());
        const bool inGoal = goal_ && holds(ints, enabled.empty());
        append<std::uint8_t>(m_.goal, inGoal);
        // No jumps are computed for a goal state, so its row stays empty and the state absorbing.
        if (inGoal) return false;
        for (std::uint32_t t : enabled) {
            const std::uint32_t p = processOf_[t];
            // counts_ tallies the enabled transitions per process. The rate is evaluated on the
            // first only, once per process per state.
            if (counts_[p]++ == 0) rates_[p] = rate(p, ints);
        }
        // A process without an enabled transition must have the rate 0;
        // the runs check that only where the rate's own conditions do not
        // prove it (RateRecord::checked), and so does this.
        for (std::uint32_t p : checked_)
            if (counts_[p] == 0) {
                const double r = rate(p, ints);
                if (r > 0) stochastic::illFormedFailure(model_, p, locationOf(p, ints), r, ints);
            }
        jumps_.clear();
        for (std::uint32_t t : enabled) {
            const std::uint32_t p = processOf_[t];
            // Example: a process of rate 3 with two enabled transitions gives each of them 1.5.
            jumps_.push_back(rates_[p] / counts_[p]);
        }
        // Only the entries touched are reset, so the cost per state stays in proportion to its
        // enabled transitions.
        for (std::uint32_t t : enabled) counts_[processOf_[t]] = 0;
        return true;
    }

    void successor(std::size_t k, std::uint32_t target) override {
        // k follows the order of `enabled`. Self-loops and jumps that are not positive are dropped
        // and add nothing to exit.
        if (target == index_ || !(jumps_[k] > 0)) return;
        append(m_.column, target);
        append(m_.rate, jumps_[k]);
        m_.exit.back() += jumps_[k];
    }

private:
    std::uint32_t locationOf(std::uint32_t p, const std::int32_t* ints) const {
        return tables_.locationOf[tables_.recordOf(p, ints)];
    }
    // The run's rate of process p in the state: its record's flat form, or
    // its FastProgram, as Simulator::rateOf computes it.
    double rate(std::uint32_t p, const std::int32_t* ints) {
        const std::uint32_t index = tables_.recordOf(p, ints);
        const stochastic::RateRecord& e = tables_.records[index];
        // Constant and flat forms are used directly. A flat result that is negative, NaN or
        // infinite fails the range test and falls through to the full program, whose result
        // checkedRate then checks.
        if (e.form == stochastic::Form::Constant) return e.coefficient;
        if (e.form == stochastic::Form::Flat) {
            const double r = stochastic::flatRate(e, tables_.terms.data(), ints);
            if (r >= 0 && r <= std::numeric_limits<double>::max()) return r;
        }
        const std::uint32_t location = tables_.locationOf[index];
        // The Evaluator reads the state_ copy, so the packed ints are copied into it first.
        std::copy(ints, ints + model_.intSlots, state_.ints.begin());
        double r;
        try {
            r = tables_.rates[index].real(evaluator_, state_);
        } catch (const verify::EvaluationError& error) {
            stochastic::rateEvaluationFailure(model_, p, location, error.what(), ints);
        }
        return stochastic::checkedRate(model_, p, location, r, ints);
    }

    void record(const std::int32_t* ints, bool deadlocked) {
        evaluator_.setDeadlocked(deadlocked);
        for (const verify::Program& p : *recorded_) {
            try {
                // One value per recorded program per state, in enumeration order, so state i's
                // values start at i * recorded->size().
                append(values_, evaluator_.real(p, ints, state_.doubles.data()));
            } catch (const verify::EvaluationError& e) {
                throw Failure(FailureCause::Content,
                              std::string(e.what()) + " in a recorded expression in the state " +
                                  verify::describeState(model_, ints),
                              p.where);
            }
        }
    }

    bool holds(const std::int32_t* ints, bool deadlocked) {
        evaluator_.setDeadlocked(deadlocked);
        try {
            // With negate_ set the result is flipped, so the states where the goal fails become
            // the absorbing ones.
            return evaluator_.holds(*goal_, ints, state_.doubles.data()) != negate_;
        } catch (const verify::EvaluationError& e) {
            throw Failure(FailureCause::Content,
                          std::string(e.what()) + " in the query, in the state " +
                              verify::describeState(model_, ints, true),
                          goal_->where);
        }
    }

    const verify::Model& model_;
    const stochastic::RaceTables& tables_;
    const verify::Program* goal_;
    bool negate_;
    RateMatrix& m_;
    const std::vector<verify::Program>* recorded_;
    std::vector<double>& values_;
    verify::Evaluator evaluator_;
    verify::State state_;              // for the programs that run on the Evaluator
    std::vector<std::uint32_t> processOf_;  // per transition
    std::vector<std::uint32_t> checked_;  // processes whose rate is checked against their transitions
    std::vector<double> rates_;        // per process with an enabled transition: its rate
    std::vector<std::uint32_t> counts_;  // per process: its enabled transitions
    std::vector<double> jumps_;        // per enabled transition of the state at hand
    std::uint32_t index_ = 0;
};

}  // namespace

MatrixBuild buildRateMatrix(const verify::Model& model, const stochastic::RaceTables& tables,
                            verify::Reachability& states, const verify::Program* goal, bool negate,
                            std::size_t maxStates, const std::vector<verify::Program>* recorded,
                            RateMatrix reuse) {
    // The reused vectors are cleared but keep their capacity, which is the memory taken over.
    MatrixBuild build;
    build.matrix = std::move(reuse);
    build.matrix.rowStart.clear();
    build.matrix.column.clear();
    build.matrix.rate.clear();
    build.matrix.exit.clear();
    build.matrix.goal.clear();
    MatrixBuilder builder(model, tables, goal, negate, build.matrix, recorded, build.values);
    try {
        build.enumeration = states.enumerate(maxStates, builder);
        // Closes the final row, so rowStart ends with states() + 1 entries.
        if (build.enumeration.exhausted) build.matrix.rowStart.push_back(build.matrix.column.size());
    } catch (const std::bad_alloc&) {
        build.enumeration = verify::Enumeration{};
        build.enumeration.outOfMemory = true;
    }
    // An unfinished matrix and its values are dropped, with their memory.
    if (!build.enumeration.exhausted) {
        build.matrix = RateMatrix{};
        build.values.clear();
    }
    return build;
}

}  // namespace quorvel::transient
