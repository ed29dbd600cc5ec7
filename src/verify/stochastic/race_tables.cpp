/*
 * Builds RaceTables in passes whose order matters. First it sets the record layout: each process's
 * location 0 at index p, its other locations after all processes. Next come step indices, where a
 * location's only outgoing transition shares its record's index and the rest come after. Steps,
 * with their guards and updates, are filled before the rate records, because deciding whether a
 * record needs a run-time check compares its rate conditions with the guard terms already stored.
 * Guard conditions and spilled rate terms share the `terms` pool. Dependency lists are placed last
 * from two DependencyIndex objects, and their reader vectors are moved in at the end.
 */
#include "verify/stochastic/race_tables.h"

#include <algorithm>
#include <limits>

namespace quorvel::stochastic {
namespace {

// The 32-bit bounds are held as 64-bit values so that they can be compared with the conditions'
// wider bounds.
constexpr std::int64_t intMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t intMax = std::numeric_limits<std::int32_t>::max();

// The compiler's conditions as flat ones, or false when one is not of
// that form (!=). Values are 32-bit ints, so the interval is clamped to
// them; two conditions in a row on the same sum are one (the second sees
// the value the first saw, so an overflow would have stopped the first).
bool flatConditions(const std::vector<verify::Condition>& conditions, std::vector<Term>& out) {
    for (const verify::Condition& a : conditions) {
        if (a.notEqual) return false;
        std::int64_t low = std::max(a.low, intMin), high = std::min(a.high, intMax);
        const Term* last = out.empty() ? nullptr : &out.back();
        // Merging intersects two consecutive intervals on the same sum: [0, 10] then [5, 20] on
        // slot 3 plus 0 become one term [5, 10]. A previous term that already never holds is left
        // alone, and the new term is added after it.
        if (last && last->slot == a.slot && last->addend == a.addend && last->low <= last->high) {
            low = std::max<std::int64_t>(low, last->low);
            high = std::min<std::int64_t>(high, last->high);
            out.pop_back();
        }
        // An empty interval becomes [1, 0] so that the casts below stay in range. A low of 2^40,
        // for example, clamps nothing while high clamps to the 32-bit maximum.
        if (low > high) low = 1, high = 0;
        out.push_back({a.slot, a.addend, static_cast<std::int32_t>(low), static_cast<std::int32_t>(high)});
    }
    return true;
}

// A rate that is one number, finite and >= 0 (any other stops the run on
// the slow path, which says so).
bool constantRate(const verify::Program& p, double& value) {
    if (p.type != verify::ValueType::Double || p.shape.kind != verify::ShapeKind::Constant) return false;
    value = p.shape.real;
    // NaN, negative values and infinity all fail this test: NaN fails every comparison and
    // infinity exceeds the largest finite double.
    return value >= 0 && value <= std::numeric_limits<double>::max();
}

bool sameTerm(const Term& a, const Term& b) {
    return a.slot == b.slot && a.addend == b.addend && a.low == b.low && a.high == b.high;
}

}  // namespace

RaceTables::RaceTables(const verify::Model& model) {
    for (const verify::Transition& t : model.transitions) {
        guards.emplace_back(t.guard);
        assignments.emplace_back();
        // One FastProgram per assignment, in the transition's order.
        for (const verify::Assignment& a : t.assignments) assignments.back().emplace_back(a.value);
    }

    // Where each process's records go: location 0 first, then the others.
    const auto count = static_cast<std::uint32_t>(model.processes.size());
    // For two processes with 3 and 1 locations: others = {2, 4}, recordCount = 4; process 0 uses
    // records 0, 2 and 3, and process 1 uses record 1.
    std::vector<std::uint32_t> others(count);
    std::uint32_t recordCount = count;
    for (std::uint32_t p = 0; p < count; ++p) {
        others[p] = recordCount;
        recordCount += static_cast<std::uint32_t>(model.processes[p].locations.size()) - 1;
    }
    records.resize(recordCount);
    locationOf.resize(recordCount);
    rates.reserve(recordCount);
    // The step of a location's only transition has the location's record's
    // index, so that it can be fetched as soon as the process is picked;
    // the other transitions' follow.
    stepOf.assign(model.transitions.size(), 0);
    std::uint32_t stepCount = recordCount;
    for (std::uint32_t p = 0; p < count; ++p) {
        const verify::Process& process = model.processes[p];
        for (std::uint32_t l = 0; l < process.locations.size(); ++l) {
            const auto& from = process.outgoing[l];
            // A step index below recordCount whose location has no single outgoing transition
            // stays unused.
            if (from.size() == 1) stepOf[from[0]] = l == 0 ? p : others[p] + l - 1;
            else for (std::uint32_t t : from) stepOf[t] = stepCount++;
        }
    }

    // Guards and assignments first: the rates' check compares with them.
    steps.resize(stepCount);
    std::vector<Term> conditions;
    for (std::size_t i = 0; i < model.transitions.size(); ++i) {
        const verify::Transition& t = model.transitions[i];
        StepEntry& s = steps[stepOf[i]];
        // Value-initialising zeroes every field that the code below does not set, among them
        // `conditions` for guards that are not flat.
        s = StepEntry{};
        s.transition = static_cast<std::uint32_t>(i);
        const verify::ProgramShape& guard = t.guard.shape;
        // The guard's terms start at the pool's current end, before anything is inserted.
        s.terms = static_cast<std::uint32_t>(terms.size());
        s.guard = Form::Other;
        conditions.clear();
        if (t.guard.empty()) {
            s.guard = Form::Constant;
        } else if (guard.onlyConditions && flatConditions(guard.conditions, conditions) &&
                   conditions.size() <= std::numeric_limits<std::uint16_t>::max()) {
            s.guard = Form::Flat;
            s.conditions = static_cast<std::uint16_t>(conditions.size());
            terms.insert(terms.end(), conditions.begin(), conditions.end());
        }
        s.updates = static_cast<std::uint32_t>(updates.size());
        s.flatUpdates = true;
        for (std::size_t n = 0; n < t.assignments.size(); ++n) {
            const verify::Variable& v = model.variables[t.assignments[n].variable];
            const verify::ProgramShape& value = t.assignments[n].value.shape;
            // Updates are all or nothing: the first assignment that is not an Int slot plus a
            // constant makes the step non-flat.
            if (v.kind != verify::VariableKind::Int || value.kind != verify::ShapeKind::SlotPlusConstant) {
                s.flatUpdates = false;
                break;
            }
            updates.push_back({v.slot, value.slot, value.addend, v.low, v.high});
        }
        // Updates already pushed for a step that is not flat are removed, leaving updateCount 0.
        if (!s.flatUpdates) updates.resize(s.updates);
        s.updateCount = static_cast<std::uint32_t>(updates.size()) - s.updates;
        // A single update moves into the record and out of the pool, which matches updatesIn's
        // test on updateCount.
        if (s.updateCount == 1) {
            s.update = updates.back();
            updates.pop_back();
        }
        s.locationSlot = model.variables[model.processes[t.process].locationVariable].slot;
        // A transition back to its own location gets -1, so firing it writes no location.
        s.target = t.target == t.source ? -1 : static_cast<std::int32_t>(t.target);
    }

    std::vector<const verify::Program*> rateProgram(recordCount);
    for (std::uint32_t p = 0; p < count; ++p) {
        const verify::Process& process = model.processes[p];
        for (std::uint32_t l = 0; l < process.locations.size(); ++l) {
            const std::uint32_t r = l == 0 ? p : others[p] + l - 1;
            rateProgram[r] = &process.locations[l].rate;
            locationOf[r] = l;
        }
    }
    // Rate FastPrograms are built in record order, so `rates` stays parallel to `records`.
    for (std::uint32_t r = 0; r < recordCount; ++r) rates.emplace_back(*rateProgram[r]);

    std::vector<bool> checkedProcess(model.processes.size(), false);
    for (std::uint32_t p = 0; p < count; ++p) {
        const verify::Process& process = model.processes[p];
        for (std::uint32_t l = 0; l < process.locations.size(); ++l) {
            const std::uint32_t r = l == 0 ? p : others[p] + l - 1;
            const verify::ProgramShape& rate = rateProgram[r]->shape;
            RateRecord& e = records[r];
            e = RateRecord{};
            // Bit-fields are set explicitly for every record.
            e.checked = e.impliesGuard = e.spilled = false;
            e.oneLocation = process.locations.size() == 1;
            e.locationSlot = model.variables[process.locationVariable].slot;
            e.others = others[p];
            e.form = Form::Other;
            conditions.clear();
            double value;
            // An empty rate program counts as the constant rate 1.0.
            if (rateProgram[r]->empty()) {
                e.form = Form::Constant;
                e.coefficient = 1.0;
            } else if (constantRate(*rateProgram[r], value)) {
                // A rate folded to a number (of variables no transition
                // changes, say a reaction whose input is never made).
                e.form = Form::Constant;
                e.coefficient = value;
            } else if (rate.kind == verify::ShapeKind::GuardedProduct && flatConditions(rate.conditions, conditions) &&
                       conditions.size() <= 255 && rate.factors.size() <= 255) {
                e.form = Form::Flat;
                e.coefficient = rate.coefficient;
                e.conditions = static_cast<std::uint8_t>(conditions.size());
                e.factors = static_cast<std::uint8_t>(rate.factors.size());
                for (const verify::Factor& f : rate.factors) {
                    if (f.kind == verify::Factor::Kind::Number) {
                        // The double's bits fill slot and addend; low stays 0, which marks the
                        // term as a constant in flatRate.
                        conditions.push_back(Term::constant(f.value));
                        continue;
                    }
                    const bool complement = f.kind == verify::Factor::Kind::Complement;
                    // A complement factor reads constant minus ints[slot] (sign -1); any other
                    // factor reads ints[slot] with addend 0 (sign +1).
                    conditions.push_back({f.slot, complement ? f.constant : 0, complement ? -1 : 1, 0});
                }
                // Conditions and factors together decide spilling: 3 conditions and 4 factors make
                // 7 terms, more than 6, so they go to the pool.
                e.spilled = conditions.size() > RateRecord::inlineTerms;
                if (e.spilled) {
                    e.spill = static_cast<std::uint32_t>(terms.size());
                    terms.insert(terms.end(), conditions.begin(), conditions.end());
                } else {
                    std::copy(conditions.begin(), conditions.end(), e.terms);
                }
            }
            const auto& from = process.outgoing[l];
            e.outgoingCount = static_cast<std::uint32_t>(from.size());
            if (from.size() == 1) {
                e.outgoing = from[0];
            } else {
                e.outgoing = static_cast<std::uint32_t>(outgoing.size());
                // Several outgoing transitions are copied to the shared pool; a single one is
                // stored as the index itself.
                outgoing.insert(outgoing.end(), from.begin(), from.end());
            }
            // Proven: some transition from here is always enabled, or one
            // tests only conditions the rate tests before it can be
            // positive (quorvel's "G ? ... : 0.0" with the guard G).
            bool proven = e.form == Form::Constant && e.coefficient == 0;
            // The pointer is taken after any spill insertion in this iteration, since insertion
            // can move the pool.
            const Term* rateTerms = e.termsIn(terms.data());
            for (std::uint32_t t : from) {
                const StepEntry& s = steps[stepOf[t]];
                bool implied = s.guard == Form::Constant;
                if (s.guard == Form::Flat && e.form == Form::Flat) {
                    implied = true;
                    // A flat guard is implied only if each of its conditions equals, field by
                    // field, some condition of the rate; a constant guard always counts as
                    // implied.
                    for (std::uint32_t g = 0; g < s.conditions && implied; ++g)
                        implied = std::any_of(rateTerms, rateTerms + e.conditions,
                                              [&](const Term& c) { return sameTerm(c, terms[s.terms + g]); });
                }
                if (implied) proven = true;
                // impliesGuard is set only when there is one transition, since the run can then
                // treat a positive rate as that transition being enabled.
                if (implied && from.size() == 1) e.impliesGuard = true;
            }
            // A record with a rate that can be positive and no outgoing transitions is always
            // checked.
            e.checked = !proven;
            if (e.checked) checkedProcess[p] = true;
        }
    }

    const std::vector<bool> all(model.processes.size(), true);
    DependencyIndex rateIndex(model, false, all);
    // Unlike rateIndex, which covers every process, checkIndex is built with `true` and limited to
    // processes that have at least one checked record.
    DependencyIndex checkIndex(model, true, checkedProcess);
    std::vector<std::uint32_t> list;
    std::vector<ReaderRange> wide;
    // A list of the dependents up to this long per transition; beyond, the
    // ranges of readers they are the union of.
    constexpr std::size_t longestList = 64;
    auto place = [&](const DependencyIndex& index, std::uint32_t t, std::vector<std::uint32_t>& pool,
                     std::uint32_t& at, std::uint32_t& count, std::uint16_t& rangeCount) {
        list.clear();
        wide.clear();
        rangeCount = 0;
        // Ranges are used only for more than 64 dependents, and only if their number fits 16 bits;
        // otherwise the step falls back to a plain list. In the range case `count` is the sum of
        // the range lengths.
        if (index.countAfter(t) > longestList) index.rangesAfter(t, wide);
        if (!wide.empty() && wide.size() <= std::numeric_limits<std::uint16_t>::max()) {
            at = static_cast<std::uint32_t>(ranges.size());
            rangeCount = static_cast<std::uint16_t>(wide.size());
            ranges.insert(ranges.end(), wide.begin(), wide.end());
            count = 0;
            for (const ReaderRange& r : wide) count += r.end - r.begin;
            return;
        }
        index.processesAfter(t, list);
        count = static_cast<std::uint32_t>(list.size());
        at = static_cast<std::uint32_t>(pool.size());
        pool.insert(pool.end(), list.begin(), list.end());
    };
    for (std::uint32_t t = 0; t < model.transitions.size(); ++t) {
        StepEntry& s = steps[stepOf[t]];
        place(rateIndex, t, rateAfter, s.rates, s.rateCount, s.rateRanges);
        // A list of up to 15 rates is copied into the record and the pool is cut back to where it
        // started; `list` still holds this call's result because the range path was not taken.
        if (!s.rateRanges && s.rateCount <= StepEntry::inlineRates) {
            // In the record, not the pool.
            std::copy(list.begin(), list.end(), s.rateList);
            rateAfter.resize(s.rates);
        }
        place(checkIndex, t, checkAfter, s.checks, s.checkCount, s.checkRanges);
    }
    // The reader vectors are moved only after every step is placed, because place still queries
    // both indices; the ranges stored in `ranges` index these vectors.
    rateReaders = std::move(rateIndex.processes);
    checkReaders = std::move(checkIndex.processes);
}

}  // namespace quorvel::stochastic
