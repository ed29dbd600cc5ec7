/*
 * Makes one stochastic run of the model at a time. The current rate of each process sits in a sum
 * tree. Each step draws an exponential delay from the tree's total, picks a process by its share
 * of that total, and picks one of its enabled transitions uniformly. It then fires that transition
 * and recomputes only the rates and checks that the race tables list for that step. Rates and
 * guards go through inline fast forms first. The slow paths here rerun them on the Evaluator and
 * throw a Failure that names the process, the state and the place in the model. `state_`,
 * `enabled_` and `ordered_` are members: `run` resets the state, and the vectors are cleared
 * before each use.
 */
#include "verify/stochastic/simulator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/failure.h"
#include "verify/model/arithmetic.h"
#include "verify/model/state_text.h"
#include "verify/stochastic/rate_failure.h"
#include "verify/stochastic/run_options.h"

namespace quorvel::stochastic {
namespace {

// Only the integer slots are handed to describeState.
std::string stateText(const verify::Model& model, const verify::State& state) {
    return verify::describeState(model, state.ints.data());
}

}  // namespace

Simulator::Simulator(const verify::Model& model, const RaceTables& tables)
    : model_(model), tables_(tables), evaluator_(model), rates_(model.processes.size()) {}

// Reached when the record's form is neither Constant nor Flat, or when the flat rate came out
// negative, above the largest double, or NaN. The full expression is evaluated again, and an
// evaluation error becomes a rate failure at the process's location. Every other result goes
// through checkedRate.
double Simulator::slowRate(std::uint32_t process, std::uint32_t index) {
    const std::uint32_t location = tables_.locationOf[index];
    double rate;
    try {
        rate = tables_.rates[index].real(evaluator_, state_);
    } catch (const verify::EvaluationError& error) {
        rateEvaluationFailure(model_, process, location, error.what(), state_.ints.data());
    }
    return checkedRate(model_, process, location, rate, state_.ints.data());
}

// Reached when the guard is not flat, or when conditionsHold returned a negative value, meaning
// undecided. Any evaluation error is rethrown as a Content failure placed at the guard.
bool Simulator::slowEnabled(std::uint32_t t, std::uint32_t process) {
    try {
        return tables_.guards[t].holds(evaluator_, state_);
    } catch (const verify::EvaluationError& e) {
        throw Failure(FailureCause::Content,
                      std::string(e.what()) + " in a guard of " + verify::processTitle(model_.processes[process]) + " in the state " +
                          stateText(model_, state_),
                      model_.transitions[t].guard.where);
    }
}

// Keeps the enabled transitions in the order of the location's outgoing list, so `random.below` in
// `run` indexes a reproducible order.
void Simulator::collectEnabled(std::uint32_t process, std::uint32_t record) {
    const RateRecord& entry = tables_.records[record];
    enabled_.clear();
    const std::uint32_t* t = entry.transitionsIn(tables_.outgoing.data());
    for (const std::uint32_t* end = t + entry.outgoingCount; t != end; ++t)
        if (enabled(stepOf(record, entry, t), process)) enabled_.push_back(*t);
}

// The weight passed is the process's current rate in the sum tree, that is, the positive rate that
// made the missing enabled transition an error.
void Simulator::illFormed(std::uint32_t process) {
    const auto location = static_cast<std::uint32_t>(state_.ints[tables_.records[process].locationSlot]);
    illFormedFailure(model_, process, location, rates_.weight(process), state_.ints.data());
}

// Only records marked checked are tested, and only while their rate is positive; `!(... > 0)` also
// skips a NaN weight. The loop returns at the first enabled transition; if none is enabled,
// illFormed throws.
void Simulator::check(std::uint32_t process) {
    const std::uint32_t record = tables_.recordOf(process, state_.ints.data());
    const RateRecord& entry = tables_.records[record];
    if (!entry.checked || !(rates_.weight(process) > 0)) return;
    const std::uint32_t* t = entry.transitionsIn(tables_.outgoing.data());
    for (const std::uint32_t* end = t + entry.outgoingCount; t != end; ++t)
        if (enabled(stepOf(record, entry, t), process)) return;
    illFormed(process);
}

// Assignments run in order from `from`, so later ones see earlier results. Integers are
// range-checked before they are stored. For example, 4 into a variable with range [0,3] throws "4
// is outside the range [0,3] of x", which the catch turns into a Failure. That failure names the
// process, and its state already holds the transition's earlier assignments.
void Simulator::fireFrom(std::uint32_t index, std::size_t from) {
    const verify::Transition& t = model_.transitions[index];
    for (std::size_t n = from; n < t.assignments.size(); ++n) {
        const verify::Assignment& a = t.assignments[n];
        const verify::Variable& v = model_.variables[a.variable];
        try {
            if (v.kind == verify::VariableKind::Double) {
                state_.doubles[v.slot] = evaluator_.real(a.value, state_);
                continue;
            }
            std::int64_t value = tables_.assignments[index][n].integer(evaluator_, state_);
            // A Bool is normalised to 0 or 1 before the range check, so any nonzero value counts
            // as true.
            if (v.kind == verify::VariableKind::Bool) value = value != 0;
            if (value < v.low || value > v.high)
                throw verify::EvaluationError(std::to_string(value) + " is outside the range [" +
                                              std::to_string(v.low) + "," + std::to_string(v.high) + "] of " + v.name);
            state_.ints[v.slot] = static_cast<std::int32_t>(value);
        } catch (const verify::EvaluationError& e) {
            throw Failure(FailureCause::Content,
                          std::string(e.what()) + " when " + verify::processTitle(model_.processes[t.process]) +
                              " takes this transition in the state " + stateText(model_, state_),
                          a.where ? a.where : t.where);
        }
    }
}

// A wide step lists its readers as ranges into rateReaders and checkReaders; a narrow one lists
// them in rateAfter and checkAfter. Rates are refreshed before checks because `check` reads the
// new weights.
void Simulator::refreshWide(const StepEntry& s) {
    const ReaderRange* ranges = tables_.ranges.data();
    try {
        if (s.rateRanges) {
            const std::uint32_t* readers = tables_.rateReaders.data();
            for (const ReaderRange *r = ranges + s.rates, *e = r + s.rateRanges; r != e; ++r)
                for (std::uint32_t i = r->begin; i != r->end; ++i) rates_.set(readers[i], rateOf(readers[i]));
        } else {
            const std::uint32_t* after = s.ratesIn(tables_.rateAfter.data());
            for (const std::uint32_t *q = after, *e = q + s.rateCount; q != e; ++q) rates_.set(*q, rateOf(*q));
        }
        if (s.checkRanges) {
            const std::uint32_t* readers = tables_.checkReaders.data();
            for (const ReaderRange *r = ranges + s.checks, *e = r + s.checkRanges; r != e; ++r)
                for (std::uint32_t i = r->begin; i != r->end; ++i) check(readers[i]);
        } else {
            for (const std::uint32_t *q = tables_.checkAfter.data() + s.checks, *e = q + s.checkCount; q != e; ++q)
                check(*q);
        }
    } catch (const Failure&) {
        // The rates and checks are functions of the state alone: going
        // over them again in order meets the first failure of that order.
        refreshInOrder(s);
        throw;
    }
}

// The readers from all ranges are gathered, sorted and deduplicated, so each process is refreshed
// once and in ascending order. For example, readers 7, 2, 7 become 2, 7. `ordered_` is shared by
// both passes, so the rate loop must finish before the second `inOrder` call refills it.
void Simulator::refreshInOrder(const StepEntry& s) {
    auto inOrder = [&](bool wide, std::uint32_t at, std::uint32_t count, const std::vector<std::uint32_t>& readers,
                       const std::uint32_t* list) {
        ordered_.clear();
        if (wide) {
            for (const ReaderRange *r = tables_.ranges.data() + at, *e = r + count; r != e; ++r)
                ordered_.insert(ordered_.end(), readers.begin() + r->begin, readers.begin() + r->end);
            std::sort(ordered_.begin(), ordered_.end());
            ordered_.erase(std::unique(ordered_.begin(), ordered_.end()), ordered_.end());
        } else {
            ordered_.assign(list, list + count);
        }
    };
    inOrder(s.rateRanges != 0, s.rates, s.rateRanges ? s.rateRanges : s.rateCount, tables_.rateReaders,
            s.rateRanges ? nullptr : s.ratesIn(tables_.rateAfter.data()));
    for (std::uint32_t q : ordered_) rates_.set(q, rateOf(q));
    inOrder(s.checkRanges != 0, s.checks, s.checkRanges ? s.checkRanges : s.checkCount, tables_.checkReaders,
            s.checkRanges ? nullptr : tables_.checkAfter.data() + s.checks);
    for (std::uint32_t q : ordered_) check(q);
}

// Uses the Evaluator on the full guards at each process's current location in the given state, not
// the fast tables. It returns false at the first guard that holds, and true for a model without
// processes.
bool Simulator::deadlocked(const verify::State& state) {
    for (std::size_t p = 0; p < model_.processes.size(); ++p) {
        for (std::uint32_t t : model_.processes[p].outgoing[static_cast<std::size_t>(state.ints[tables_.records[p].locationSlot])]) {
            try {
                if (evaluator_.holds(model_.transitions[t].guard, state)) return false;
            } catch (const verify::EvaluationError& e) {
                throw Failure(FailureCause::Content,
                              std::string(e.what()) + " in a guard of " + verify::processTitle(model_.processes[p]) + " in the state " +
                                  stateText(model_, state),
                              model_.transitions[t].guard.where);
            }
        }
    }
    return true;
}

// A run starts from the initial state with every rate placed and checked. The observer sees that
// state as transition -1 before any firing, then sees the state after every firing. A check
// failure in the initial state throws before the observer is called.
RunEnd Simulator::run(RandomStream& random, double horizon, RunObserver& observer, const std::atomic<int>* stop,
                      std::uint64_t maxFirings) {
    state_ = verify::initialState(model_);
    RunEnd end;
    const auto processes = static_cast<std::uint32_t>(model_.processes.size());
    // One pass over the records: each rate, then its process's check.
    for (std::uint32_t p = 0; p < processes; ++p) {
        rates_.place(p, rateOf(p));
        check(p);
    }
    // All leaves are placed first, and the totals are summed once.
    rates_.sumAll();
    if (observer.observe(0.0, state_, -1)) {
        end.endedByObserver = true;
        return end;
    }
    const std::uint32_t* rateAfter = tables_.rateAfter.data();
    const std::uint32_t* checkAfter = tables_.checkAfter.data();
    const RateRecord* records = tables_.records.data();
    const StepEntry* steps = tables_.steps.data();
    const std::size_t stepCount = tables_.steps.size();
    // Prefetching is done only when the record table is larger than 262144 bytes (256 << 10).
    const bool prefetch = tables_.records.size() * sizeof(RateRecord) > (std::size_t{256} << 10);
    double time = 0;
    for (;;) {
        // Tested before each draw, so maxFirings 0 ends the run at time 0 right after the initial
        // observation.
        if (end.firings >= maxFirings) {
            end.time = time;
            end.firingLimit = true;
            return end;
        }
        const double total = rates_.total();
        if (!(total > 0)) break;  // nothing can fire: the state stays as it is until the horizon
        // A delay past the horizon leaves the state unchanged, and the run ends with time set to
        // the horizon.
        const double next = time + random.exponential(total);
        if (next > horizon) break;
        time = next;

        // A uniform point in [0, total) selects the process whose share contains it. For example,
        // with rates 1 and 3, the second process is picked three times in four.
        const auto process = static_cast<std::uint32_t>(rates_.pick(random.uniform() * total));
        // Most likely the process's record and step are at its own index
        // (its only location and transition): fetch both at once.
        if (prefetch && process < stepCount) {
            __builtin_prefetch(records + process);
            __builtin_prefetch(steps + process);
            __builtin_prefetch(reinterpret_cast<const char*>(steps + process) + 64);
        }
        const std::uint32_t record = tables_.recordOf(process, state_.ints.data());
        const RateRecord& entry = records[record];
        std::uint32_t chosen;
        std::uint32_t slot;
        // With one outgoing transition, the step index is the record index (see stepOf). A guard
        // implied by the rate is not evaluated again. illFormed never returns.
        if (entry.outgoingCount == 1) {
            // The commonest case, without the list.
            chosen = entry.outgoing;
            slot = record;
            if (!entry.impliesGuard && !enabled(slot, process)) illFormed(process);
        } else {
            collectEnabled(process, record);
            if (enabled_.empty()) illFormed(process);
            // A random draw is spent only when there are two or more enabled transitions.
            chosen = enabled_.size() == 1 ? enabled_[0] : enabled_[static_cast<std::size_t>(random.below(enabled_.size()))];
            slot = tables_.stepOf[chosen];
        }
        const StepEntry& step = steps[slot];
        fire(step);
        ++end.firings;
        if (step.wide()) {
            refreshWide(step);
        } else {
            // The records are scattered over the table: ask for all of them
            // before the first is needed, so that their misses overlap (a
            // small table stays in the cache, and the asking would only cost).
            const std::uint32_t* after = step.ratesIn(rateAfter);
            // Without prefetching, the loop's end equals its start, so the prefetch loop does
            // nothing.
            for (const std::uint32_t *q = after, *e = prefetch ? q + step.rateCount : q; q != e; ++q) {
                const RateRecord* r = records + *q;
                __builtin_prefetch(r);
                __builtin_prefetch(reinterpret_cast<const char*>(r) + 64);
                rates_.prefetch(*q);
            }
            // Rates are set before checks run, because `check` reads the updated weights.
            for (const std::uint32_t *q = after, *e = q + step.rateCount; q != e; ++q) rates_.set(*q, rateOf(*q));
            for (const std::uint32_t *q = checkAfter + step.checks, *e = q + step.checkCount; q != e; ++q) check(*q);
        }

        if (observer.observe(time, state_, chosen)) {
            end.time = time;
            end.endedByObserver = true;
            return end;
        }
        // `stop` is polled once every 1024 firings (at 1024, 2048, ...) with a relaxed load.
        if ((end.firings & 1023) == 0 && stop && stop->load(std::memory_order_relaxed) == Stopping) {
            end.time = time;
            end.interrupted = true;
            return end;
        }
    }
    // Reached when the next firing would pass the horizon or no rate is positive. In both cases
    // the reported time is the horizon.
    end.time = horizon;
    return end;
}

}  // namespace quorvel::stochastic
