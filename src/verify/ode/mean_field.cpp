/*
 * Compiles a verify::Model into the mean-field ODE MeanField and evaluates its derivative and
 * Jacobian. Each process with one location and one transition becomes a reaction: its rate is a
 * nonnegative coefficient times clamped linear terms in the int levels, and its assignments y = y
 * + c give the changes. MeanFieldCompiler numbers the assigned int variables and collects
 * reactions in add. In end it first works out each level's reachable range, then turns conditions
 * into fading terms and drops those that hold over the whole range. Reactions with one change, one
 * to four terms and no unequal factor go into fixed-size groups, and the rest go into general,
 * read by offsets; derivative and jacobian walk the groups in the same order.
 */
#include "verify/ode/mean_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "base/failure.h"
#include "verify/model/state_text.h"

namespace quorvel::ode {
namespace {

using verify::Condition;
using verify::Model;
using verify::Process;
using verify::ProgramShape;
using verify::ShapeKind;

constexpr double infinity = std::numeric_limits<double>::infinity();
// A condition end at a 32-bit limit means no bound on that side; the ends are compared as 64-bit
// values.
constexpr std::int64_t intMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t intMax = std::numeric_limits<std::int32_t>::max();

// At the label that says why when there is one, else at the process.
[[noreturn]] void refuse(const Process& p, const std::string& why, const char* where = nullptr) {
    // Every refusal is a Content failure, located at the process itself unless a label is given.
    throw Failure(FailureCause::Content, "the mean-field ODE cannot take " + verify::processTitle(p) + ": " + why,
                  where ? where : p.where);
}

using Change = MeanField::Change;
using Term = MeanField::Term;

// A factor of the rate as written: constant + sign · y[index].
struct Factor {
    // An index into y, not a model slot.
    std::uint32_t index;
    double sign;
    // 0 for a plain level y, or K for a complement K - y, which has sign -1.
    double constant;
};

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

class MeanFieldCompiler {
public:
    // Only int variables that an assignment writes (assigned) get a y index, in declaration order.
    // indexOfSlot_ maps each int slot to that index, or to -1.
    MeanFieldCompiler(const Model& model, MeanField& out) : model_(model), out_(out), indexOfSlot_(model.intSlots, -1) {
        for (std::uint32_t v = 0; v < model.variables.size(); ++v) {
            const verify::Variable& variable = model.variables[v];
            if (variable.kind != verify::VariableKind::Int || !variable.assigned) continue;
            indexOfSlot_[variable.slot] = static_cast<std::int32_t>(out_.variables_.size());
            out_.variables_.push_back(v);
            out_.initial_.push_back(variable.initial);
        }
    }

    // Appends process p's reaction, or nothing when it never fires.
    void add(std::uint32_t p) {
        // Only single-location processes are taken, because the ODE reads each process as exactly
        // one reaction.
        const Process& process = model_.processes[p];
        if (process.locations.size() != 1)
            refuse(process, "it has " + std::to_string(process.locations.size()) +
                                " locations, and the ODE takes processes of one location, each a reaction");
        const auto& outgoing = process.outgoing[0];
        if (outgoing.empty()) return;  // it changes nothing
        if (outgoing.size() > 1)
            refuse(process, "it has " + std::to_string(outgoing.size()) +
                                " transitions, and the ODE takes one per process, each a reaction");
        const verify::Transition& t = model_.transitions[outgoing[0]];

        // An empty rate program counts as rate 1.
        double coefficient = 1;
        std::vector<Condition> conditions;
        std::vector<Factor> factors;
        const verify::Program& rate = process.locations[0].rate;
        if (!rate.empty()) {
            const ProgramShape& shape = rate.shape;
            if (shape.kind == ShapeKind::Constant) {
                // A constant's value sits in real or integer according to its type.
                coefficient = rate.type == verify::ValueType::Double ? shape.real : static_cast<double>(shape.integer);
            } else if (shape.kind == ShapeKind::GuardedProduct) {
                coefficient = shape.coefficient;
                conditions = shape.conditions;
                // Number factors fold into the coefficient: 0.5 · 2 · y gives coefficient 1 with
                // the single factor y.
                for (const verify::Factor& f : shape.factors) {
                    if (f.kind == verify::Factor::Kind::Number) {
                        coefficient *= f.value;
                        continue;
                    }
                    const bool complement = f.kind == verify::Factor::Kind::Complement;
                    factors.push_back({indexOf(f.slot, process, "rate", rate.where), complement ? -1.0 : 1.0,
                                       complement ? static_cast<double>(f.constant) : 0.0});
                }
            } else {
                refuse(process, "its rate is not a product of levels and constants under conditions", rate.where);
            }
        }
        if (!t.guard.empty()) {
            const ProgramShape& guard = t.guard.shape;
            // Only bounds can become fading terms, so a guard with any other logic is refused.
            if (!guard.onlyConditions)
                refuse(process, "its guard is not a conjunction of bounds on levels", t.guard.where);
            conditions.insert(conditions.end(), guard.conditions.begin(), guard.conditions.end());
        }
        // A condition folded to false (of levels no reaction changes): it
        // never fires, whatever its factors.
        for (const Condition& c : conditions)
            if (c.low > c.high) return;
        // Writing !(x >= 0) refuses NaN as well as negatives.
        if (!(coefficient >= 0) || std::isinf(coefficient))
            refuse(process, "its rate has the factor " + numberText(coefficient) + ", and a rate must be at least 0",
                   rate.where);

        std::vector<Change> changes;
        for (const verify::Assignment& a : t.assignments) {
            const verify::Variable& target = model_.variables[a.variable];
            const ProgramShape& value = a.value.shape;
            // Only increments of the target by a constant are reaction steps; any other assignment
            // is refused.
            if (target.kind != verify::VariableKind::Int || value.kind != ShapeKind::SlotPlusConstant ||
                value.slot != target.slot)
                refuse(process,
                       "its assignment to " + target.name + " is not of the form " + target.name + " = " + target.name +
                           " + c",
                       a.where);
            const std::uint32_t index = indexOf(target.slot, process, "assignment", a.where);
            // Two assignments to one level add up: y = y + 2 and y = y - 1 become one change of
            // +1, and a net change of 0 is removed below.
            auto same = std::find_if(changes.begin(), changes.end(), [&](const auto& c) { return c.index == index; });
            if (same == changes.end()) changes.push_back({index, static_cast<double>(value.addend)});
            else same->amount += value.addend;
        }
        changes.erase(std::remove_if(changes.begin(), changes.end(), [](const auto& c) { return c.amount == 0; }),
                      changes.end());
        // A zero rate or no net change would add nothing to dy.
        if (coefficient == 0 || changes.empty()) return;

        // The rate repeats the guard's conditions (quorvel's `G ? … : 0.0`
        // with the guard G): conditions on one sum are one, read once.
        Pending pending{p, coefficient, std::move(factors), {}, std::move(changes)};
        // Bounds on the same slot and addend are intersected: y in 1..5 from the rate and y in
        // 2..10 from the guard leave the single condition y in 2..5. A not-equal condition is kept
        // once per slot, addend and value, and is never merged with bounds.
        for (const Condition& c : conditions) {
            // Errors are located at the rate, or at the guard when there is no rate.
            const std::uint32_t index = indexOf(c.slot, process, "rate or guard", rate.empty() ? t.guard.where : rate.where);
            auto same = std::find_if(pending.conditions.begin(), pending.conditions.end(), [&](const auto& other) {
                return other.second.slot == c.slot && other.second.addend == c.addend && !other.second.notEqual &&
                       !c.notEqual;
            });
            if (same == pending.conditions.end()) {
                if (!c.notEqual || std::none_of(pending.conditions.begin(), pending.conditions.end(), [&](const auto& o) {
                        return o.second.slot == c.slot && o.second.addend == c.addend && o.second.notEqual &&
                               o.second.low == c.low;
                    }))
                    pending.conditions.push_back({index, c});
                continue;
            }
            same->second.low = std::max(same->second.low, c.low);
            same->second.high = std::min(same->second.high, c.high);
            if (same->second.low > same->second.high) return;  // they never hold together
        }
        pending_.push_back(std::move(pending));
    }

    // The terms of every reaction, once the levels' reach is known, each
    // reaction into the group of its shape.
    void end() {
        // Fading needs the reachable ranges, which depend on every reaction, so it waits until all
        // processes have been added.
        reach();
        std::vector<Term> terms;
        std::vector<MeanField::Unequal> unequal;
        for (const Pending& r : pending_) {
            terms.clear(), unequal.clear();
            for (const Factor& f : r.factors)
                terms.push_back({f.index, f.constant, f.sign, std::numeric_limits<double>::infinity()});
            for (const auto& [index, c] : r.conditions) fade(r, index, c, terms, unequal);
            groupOf_.push_back(5);
            // A reaction with no terms, with an unequal factor, or with several changes goes to
            // general.
            if (unequal.empty() && r.changes.size() == 1 && !terms.empty() && terms.size() <= 4) {
                groupOf_.back() = static_cast<int>(terms.size());
                switch (terms.size()) {
                    case 1: fixed(out_.one_, r, terms); break;
                    case 2: fixed(out_.two_, r, terms); break;
                    case 3: fixed(out_.three_, r, terms); break;
                    default: fixed(out_.four_, r, terms); break;
                }
                continue;
            }
            // The record holds where this reaction's terms, unequal factors and changes start, and
            // the next record marks where they end.
            out_.general_.push_back({r.coefficient, static_cast<std::uint32_t>(out_.terms_.size()),
                                     static_cast<std::uint32_t>(out_.unequal_.size()),
                                     static_cast<std::uint32_t>(out_.changes_.size())});
            out_.terms_.insert(out_.terms_.end(), terms.begin(), terms.end());
            out_.unequal_.insert(out_.unequal_.end(), unequal.begin(), unequal.end());
            out_.changes_.insert(out_.changes_.end(), r.changes.begin(), r.changes.end());
        }
        // The general reactions' processes follow the fixed groups', as
        // derivative() runs them.
        std::vector<std::uint32_t> order;
        for (int group = 1; group <= 5; ++group)
            for (std::size_t i = 0; i < pending_.size(); ++i)
                if (groupOf_[i] == group) order.push_back(pending_[i].process);
        out_.processes_ = std::move(order);
        // A closing record holding the end offsets, so the last real reaction's ranges end too;
        // derivative and jacobian stop one short of it.
        out_.general_.push_back({0, static_cast<std::uint32_t>(out_.terms_.size()),
                                 static_cast<std::uint32_t>(out_.unequal_.size()),
                                 static_cast<std::uint32_t>(out_.changes_.size())});
    }

private:
    // A reaction as add collected it, before fading; each condition is paired with the y index it
    // tests.
    struct Pending {
        std::uint32_t process;
        double coefficient;
        std::vector<Factor> factors;
        std::vector<std::pair<std::uint32_t, Condition>> conditions;  // on y[first]
        std::vector<Change> changes;
    };

    // The levels each y can reach: between its initial level and where
    // the reactions that move it stop (the bounds they test, the zeros of
    // their factors), or its declared range when one of them has no such
    // stop. A condition that holds over all of it is not read.
    void reach() {
        // One pass is enough, because each reaction's stop depends only on its own conditions,
        // factors and the declared range, never on another level's range.
        lowest_ = out_.initial_;
        highest_ = out_.initial_;
        for (const Pending& r : pending_) {
            for (const Change& change : r.changes) {
                const double c = change.amount;
                // With no stop, a rising level can reach its declared high and a falling one its
                // declared low.
                double stop = c > 0 ? infinity : -infinity;
                for (const auto& [index, condition] : r.conditions) {
                    if (index != change.index || condition.notEqual) continue;
                    // The reaction fires only while y <= high - addend, so its last firing can
                    // take y to high - addend + c. With y <= 9 and c = 2, y can reach 11, which is
                    // then capped by the declared high.
                    if (c > 0 && condition.high < intMax)
                        stop = std::min(stop, static_cast<double>(condition.high - condition.addend) + c);
                    if (c < 0 && condition.low > intMin)
                        stop = std::max(stop, static_cast<double>(condition.low - condition.addend) + c);
                }
                for (const Factor& f : r.factors) {
                    if (f.index != change.index) continue;
                    // K - y is zero at K, so a rising level stops there; a factor y stops a
                    // falling level at 0.
                    if (c > 0 && f.sign < 0) stop = std::min(stop, f.constant);
                    if (c < 0 && f.sign > 0) stop = std::max(stop, 0.0);
                }
                const verify::Variable& v = model_.variables[out_.variables_[change.index]];
                if (c > 0) highest_[change.index] = std::max(highest_[change.index], std::min<double>(stop, v.high));
                else lowest_[change.index] = std::min(lowest_[change.index], std::max<double>(stop, v.low));
            }
        }
    }

    template <int T>
    static void fixed(std::vector<MeanField::Fixed<T>>& group, const Pending& r, const std::vector<Term>& terms) {
        // Fixed groups hold exactly one change, so the first one is the only one.
        MeanField::Fixed<T> record{r.coefficient, r.changes[0].amount, r.changes[0].index, {}};
        std::copy(terms.begin(), terms.end(), record.terms);
        group.push_back(record);
    }

    // A condition's terms: each end that bites fades over the step the
    // reaction makes towards it, or over one level.
    void fade(const Pending& r, std::uint32_t index, const Condition& c, std::vector<Term>& terms,
              std::vector<MeanField::Unequal>& unequal) {
        // A not-equal condition becomes the factor min(1, |y - value|), evaluated apart from the
        // terms.
        if (c.notEqual) {
            unequal.push_back({index, static_cast<double>(c.low - c.addend)});
            return;
        }
        double step = 0;
        // Changes were merged per index in add, so at most one matches; with none, step stays 0
        // and both widths are 1.
        for (const Change& change : r.changes)
            if (change.index == index) step = change.amount;
        // With y >= 3 and a step of -2, lowWidth is 2 and lowEdge is 1, so the term rises from 0
        // at y = 1 to 1 at y = 3. With a step of -1 it rises from 0 at 2 to 1 at 3.
        const double lowWidth = std::max(1.0, -step), highWidth = std::max(1.0, step);
        // The levels y with y + addend in low..high; an end at the 32-bit
        // limit is open.
        double lowEdge = c.low <= intMin ? -infinity : static_cast<double>(c.low - c.addend) - lowWidth;
        double highEdge = c.high >= intMax ? infinity : static_cast<double>(c.high - c.addend) + highWidth;
        for (const Factor& f : r.factors) {
            if (f.index != index) continue;
            // y >= 1 beside the factor y, y <= K - 1 beside K - y, or a
            // bound the factor's zero already stops the level at.
            if (f.sign > 0 && (c.low - c.addend == 1 || lowEdge == 0)) lowEdge = -infinity;
            if (f.sign < 0 && (c.high - c.addend == f.constant - 1 || highEdge == f.constant)) highEdge = infinity;
        }
        // (y - lowEdge) / lowWidth and (highEdge - y) / highWidth, capped at 1.
        if (lowEdge + lowWidth > lowest_[index]) terms.push_back({index, -lowEdge / lowWidth, 1 / lowWidth, 1.0});
        if (highEdge - highWidth < highest_[index]) terms.push_back({index, highEdge / highWidth, -1 / highWidth, 1.0});
    }

    std::uint32_t indexOf(std::uint32_t slot, const Process& process, const char* what, const char* where) {
        // Slots past the int slots, and int slots that no assignment writes, have no index.
        const std::int32_t index = slot < indexOfSlot_.size() ? indexOfSlot_[slot] : -1;
        if (index >= 0) return static_cast<std::uint32_t>(index);
        std::string name = "a value";
        for (const verify::Variable& v : model_.variables)
            if (v.kind != verify::VariableKind::Double && v.slot == slot) name = v.name;
        refuse(process, std::string("its ") + what + " reads " + name + ", which is not an int level that a reaction changes",
               where);
    }

    const Model& model_;
    MeanField& out_;
    std::vector<std::int32_t> indexOfSlot_;
    std::vector<int> groupOf_;  // of each pending reaction: its terms, or 5 for the general ones
    std::vector<Pending> pending_;
    // The reachable range of each y, filled by reach and read by fade.
    std::vector<double> lowest_, highest_;
};

namespace {

// Clamps a + b·y to 0..cap. For a factor y this is a = 0, b = 1 and cap infinity; for a fading end
// the cap is 1.
inline double termValue(const Term& t, const double* y) { return std::min(t.cap, std::max(0.0, t.a + t.b * y[t.index])); }

inline double termSlope(const Term& t, const double* y) {
    const double v = t.a + t.b * y[t.index];
    // At the clamp's kinks, and beyond them, the slope is taken as 0.
    return v > 0 && v < t.cap ? t.b : 0.0;
}

}  // namespace

MeanField::MeanField(const verify::Model& model) {
    // The compiler writes straight into this object's vectors, and end must run after every add.
    MeanFieldCompiler compiler(model, *this);
    for (std::uint32_t p = 0; p < model.processes.size(); ++p) compiler.add(p);
    compiler.end();
}

template <int T>
void MeanField::evaluate(const std::vector<Fixed<T>>& group, const double* y, double* dy) const {
    for (const Fixed<T>& r : group) {
        double rate = r.coefficient;
        for (int j = 0; j < T; ++j) rate *= termValue(r.terms[j], y);
        dy[r.output] += r.amount * rate;
    }
}

void MeanField::derivative(const double* y, double* dy) const {
    // dy is zeroed first because every reaction adds its share.
    std::fill(dy, dy + variables_.size(), 0.0);
    evaluate(one_, y, dy);
    evaluate(two_, y, dy);
    evaluate(three_, y, dy);
    evaluate(four_, y, dy);
    // Stops before the closing record, whose offsets end the last reaction's ranges.
    for (std::size_t r = 0; r + 1 < general_.size(); ++r) {
        const General& at = general_[r];
        const General& next = general_[r + 1];
        double rate = at.coefficient;
        for (std::uint32_t j = at.firstTerm; j < next.firstTerm; ++j) rate *= termValue(terms_[j], y);
        // With the not-equal value 3, this factor is 0 at y = 3, 0.5 at y = 2.5, and 1 wherever |y
        // - 3| >= 1.
        for (std::uint32_t j = at.firstUnequal; j < next.firstUnequal; ++j)
            rate *= std::min(1.0, std::fabs(y[unequal_[j].index] - unequal_[j].value));
        for (std::uint32_t c = at.firstChange; c < next.firstChange; ++c) dy[changes_[c].index] += changes_[c].amount * rate;
    }
}

// The rate's slope along each term is the product of the others.
void MeanField::differentiate(double coefficient, const Term* terms, std::size_t count, const Change* changes,
                              std::size_t changeCount, const double* y, double* columns) const {
    // columns is column-major with n rows, so the column for y[k] starts at k · n.
    const std::size_t n = variables_.size();
    for (std::size_t j = 0; j < count; ++j) {
        // Terms clamped flat here are skipped. With coefficient 2 and terms y0 and y1, the slope
        // along y0 is 2 · y1; two terms on one level both add, as the product rule requires.
        double d = coefficient * termSlope(terms[j], y);
        if (d == 0) continue;
        for (std::size_t i = 0; i < count; ++i)
            if (i != j) d *= termValue(terms[i], y);
        double* column = columns + std::size_t{terms[j].index} * n;
        for (std::size_t c = 0; c < changeCount; ++c) column[changes[c].index] += changes[c].amount * d;
    }
}

template <int T>
void MeanField::differentiate(const std::vector<Fixed<T>>& group, const double* y, double* columns) const {
    for (const Fixed<T>& r : group) {
        const Change change{r.output, r.amount};
        differentiate(r.coefficient, r.terms, T, &change, 1, y, columns);
    }
}

// Adds into columns without zeroing them, so the caller must pass a zeroed matrix.
void MeanField::jacobian(const double* y, double* columns) const {
    differentiate(one_, y, columns);
    differentiate(two_, y, columns);
    differentiate(three_, y, columns);
    differentiate(four_, y, columns);
    const std::size_t n = variables_.size();
    for (std::size_t r = 0; r + 1 < general_.size(); ++r) {
        const General& at = general_[r];
        const General& next = general_[r + 1];
        // The unequal factors, constant but for their slope, scale the
        // coefficient; their own slopes follow.
        double coefficient = at.coefficient;
        for (std::uint32_t j = at.firstUnequal; j < next.firstUnequal; ++j)
            coefficient *= std::min(1.0, std::fabs(y[unequal_[j].index] - unequal_[j].value));
        differentiate(coefficient, terms_.data() + at.firstTerm, next.firstTerm - at.firstTerm,
                      changes_.data() + at.firstChange, next.firstChange - at.firstChange, y, columns);
        for (std::uint32_t j = at.firstUnequal; j < next.firstUnequal; ++j) {
            const double dist = y[unequal_[j].index] - unequal_[j].value;
            // Where |dist| >= 1 the factor is flat at 1. Inside that range its slope is the sign
            // of dist, taken as +1 at dist 0.
            if (std::fabs(dist) >= 1) continue;
            // Starts from the bare coefficient because this factor's value is replaced by its
            // slope, while the terms and the other unequal factors are multiplied in below.
            double d = at.coefficient * (dist >= 0 ? 1.0 : -1.0);
            for (std::uint32_t i = at.firstTerm; i < next.firstTerm; ++i) d *= termValue(terms_[i], y);
            for (std::uint32_t i = at.firstUnequal; i < next.firstUnequal; ++i)
                if (i != j) d *= std::min(1.0, std::fabs(y[unequal_[i].index] - unequal_[i].value));
            double* column = columns + std::size_t{unequal_[j].index} * n;
            for (std::uint32_t c = at.firstChange; c < next.firstChange; ++c)
                column[changes_[c].index] += changes_[c].amount * d;
        }
    }
}

}  // namespace quorvel::ode
