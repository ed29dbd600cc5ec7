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
constexpr std::int64_t intMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t intMax = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void refuse(const Process& p, const std::string& why) {
    throw Failure(FailureCause::Content, "the mean-field ODE cannot take " + verify::processTitle(p) + ": " + why,
                  p.where);
}

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

class Compiler {
public:
    explicit Compiler(const Model& model) : model_(model), indexOfSlot_(model.intSlots, -1) {
        for (std::uint32_t v = 0; v < model.variables.size(); ++v) {
            const verify::Variable& variable = model.variables[v];
            if (variable.kind != verify::VariableKind::Int || !variable.assigned) continue;
            indexOfSlot_[variable.slot] = static_cast<std::int32_t>(variables.size());
            variables.push_back(v);
            initial.push_back(variable.initial);
        }
    }

    // Appends process p's reaction, or nothing when it never fires.
    void add(std::uint32_t p) {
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

        double coefficient = 1;
        std::vector<Condition> conditions;
        std::vector<MeanField::Factor> factors;
        const verify::Program& rate = process.locations[0].rate;
        if (!rate.empty()) {
            const ProgramShape& shape = rate.shape;
            if (shape.kind == ShapeKind::Constant) {
                coefficient = rate.type == verify::ValueType::Double ? shape.real : static_cast<double>(shape.integer);
            } else if (shape.kind == ShapeKind::GuardedProduct) {
                coefficient = shape.coefficient;
                conditions = shape.conditions;
                for (const verify::Factor& f : shape.factors) {
                    if (f.kind == verify::Factor::Kind::Number) {
                        coefficient *= f.value;
                        continue;
                    }
                    const bool complement = f.kind == verify::Factor::Kind::Complement;
                    factors.push_back({indexOf(f.slot, process, "rate"), complement ? -1.0 : 1.0,
                                       complement ? static_cast<double>(f.constant) : 0.0});
                }
            } else {
                refuse(process, "its rate is not a product of levels and constants under conditions");
            }
        }
        if (!t.guard.empty()) {
            const ProgramShape& guard = t.guard.shape;
            if (!guard.onlyConditions) refuse(process, "its guard is not a conjunction of bounds on levels");
            conditions.insert(conditions.end(), guard.conditions.begin(), guard.conditions.end());
        }
        // A condition folded to false (of levels no reaction changes): it
        // never fires, whatever its factors.
        for (const Condition& c : conditions)
            if (c.low > c.high) return;
        if (!(coefficient >= 0) || std::isinf(coefficient))
            refuse(process, "its rate has the factor " + numberText(coefficient) + ", and a rate must be at least 0");

        std::vector<MeanField::Change> changes;
        for (const verify::Assignment& a : t.assignments) {
            const verify::Variable& target = model_.variables[a.variable];
            const ProgramShape& value = a.value.shape;
            if (target.kind != verify::VariableKind::Int || value.kind != ShapeKind::SlotPlusConstant ||
                value.slot != target.slot)
                refuse(process, "its assignment to " + target.name + " is not of the form " + target.name + " = " +
                                    target.name + " + c");
            const std::uint32_t index = indexOf(target.slot, process, "assignment");
            auto same = std::find_if(changes.begin(), changes.end(), [&](const auto& c) { return c.index == index; });
            if (same == changes.end()) changes.push_back({index, static_cast<double>(value.addend)});
            else same->amount += value.addend;
        }
        changes.erase(std::remove_if(changes.begin(), changes.end(), [](const auto& c) { return c.amount == 0; }),
                      changes.end());
        if (coefficient == 0 || changes.empty()) return;

        // The rate repeats the guard's conditions (quorvel's `G ? … : 0.0`
        // with the guard G): conditions on one sum are one, read once.
        Pending pending{p, coefficient, std::move(factors), {}, std::move(changes)};
        for (const Condition& c : conditions) {
            const std::uint32_t index = indexOf(c.slot, process, "rate or guard");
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

    // The ramps of every reaction, once the levels' reach is known.
    void end() {
        reach();
        for (const Pending& r : pending_) {
            const std::uint32_t firstRamp = static_cast<std::uint32_t>(ramps.size());
            for (const auto& [index, c] : r.conditions) ramp(r, index, c);
            reactions.push_back({r.coefficient, static_cast<std::uint32_t>(factors.size()), firstRamp,
                                 static_cast<std::uint32_t>(changes.size()), r.process});
            factors.insert(factors.end(), r.factors.begin(), r.factors.end());
            changes.insert(changes.end(), r.changes.begin(), r.changes.end());
        }
        reactions.push_back({0, static_cast<std::uint32_t>(factors.size()), static_cast<std::uint32_t>(ramps.size()),
                             static_cast<std::uint32_t>(changes.size()), 0});
    }

    std::vector<std::uint32_t> variables;
    std::vector<double> initial;
    std::vector<MeanField::Reaction> reactions;
    std::vector<MeanField::Factor> factors;
    std::vector<MeanField::Ramp> ramps;
    std::vector<MeanField::Change> changes;

private:
    struct Pending {
        std::uint32_t process;
        double coefficient;
        std::vector<MeanField::Factor> factors;
        std::vector<std::pair<std::uint32_t, Condition>> conditions;  // on y[first]
        std::vector<MeanField::Change> changes;
    };

    // The levels each y can reach: between its initial level and where
    // the reactions that move it stop (the bounds they test, the zeros of
    // their factors), or its declared range when one of them has no such
    // stop. A condition that holds over all of it is not read.
    void reach() {
        lowest_.assign(initial.begin(), initial.end());
        highest_.assign(initial.begin(), initial.end());
        for (const Pending& r : pending_) {
            for (const MeanField::Change& change : r.changes) {
                const double c = change.amount;
                double stop = c > 0 ? infinity : -infinity;
                for (const auto& [index, condition] : r.conditions) {
                    if (index != change.index || condition.notEqual) continue;
                    if (c > 0 && condition.high < intMax)
                        stop = std::min(stop, static_cast<double>(condition.high - condition.addend) + c);
                    if (c < 0 && condition.low > intMin)
                        stop = std::max(stop, static_cast<double>(condition.low - condition.addend) + c);
                }
                for (const MeanField::Factor& f : r.factors) {
                    if (f.index != change.index) continue;
                    if (c > 0 && f.sign < 0) stop = std::min(stop, f.constant);
                    if (c < 0 && f.sign > 0) stop = std::max(stop, 0.0);
                }
                const verify::Variable& v = model_.variables[variables[change.index]];
                if (c > 0) highest_[change.index] = std::max(highest_[change.index], std::min<double>(stop, v.high));
                else lowest_[change.index] = std::min(lowest_[change.index], std::max<double>(stop, v.low));
            }
        }
    }

    void ramp(const Pending& r, std::uint32_t index, const Condition& c) {
        if (c.notEqual) {
            ramps.push_back({index, true, static_cast<double>(c.low - c.addend), 0.0, 0.0, 0.0});
            return;
        }
        // The step this reaction makes on the level: a bound towards which
        // it moves fades over the step, any other over one level.
        double step = 0;
        for (const MeanField::Change& change : r.changes)
            if (change.index == index) step = change.amount;
        const double lowWidth = std::max(1.0, -step), highWidth = std::max(1.0, step);
        // The levels y with y + addend in low..high; an end at the 32-bit
        // limit is open.
        double lowEdge = c.low <= intMin ? -infinity : static_cast<double>(c.low - c.addend) - lowWidth;
        double highEdge = c.high >= intMax ? infinity : static_cast<double>(c.high - c.addend) + highWidth;
        for (const MeanField::Factor& f : r.factors) {
            if (f.index != index) continue;
            // y >= 1 beside the factor y, y <= K - 1 beside K - y, or a
            // bound the factor's zero already stops the level at.
            if (f.sign > 0 && (c.low - c.addend == 1 || lowEdge == 0)) lowEdge = -infinity;
            if (f.sign < 0 && (c.high - c.addend == f.constant - 1 || highEdge == f.constant)) highEdge = infinity;
        }
        if (lowEdge + lowWidth <= lowest_[index]) lowEdge = -infinity;
        if (highEdge - highWidth >= highest_[index]) highEdge = infinity;
        if (lowEdge == -infinity && highEdge == infinity) return;
        ramps.push_back({index, false, lowEdge, 1 / lowWidth, highEdge, 1 / highWidth});
    }

    std::uint32_t indexOf(std::uint32_t slot, const Process& process, const char* what) {
        const std::int32_t index = slot < indexOfSlot_.size() ? indexOfSlot_[slot] : -1;
        if (index >= 0) return static_cast<std::uint32_t>(index);
        std::string name = "a value";
        for (const verify::Variable& v : model_.variables)
            if (v.kind != verify::VariableKind::Double && v.slot == slot) name = v.name;
        refuse(process, std::string("its ") + what + " reads " + name + ", which is not an int level that a reaction changes");
    }

    const Model& model_;
    std::vector<std::int32_t> indexOfSlot_;
    std::vector<Pending> pending_;
    std::vector<double> lowest_, highest_;
};

// A ramp's value at y, and its slope.
inline double rampValue(const MeanField::Ramp& r, double y) {
    if (r.notEqual) return std::min(1.0, std::fabs(y - r.lowEdge));
    return std::min(1.0, std::max(0.0, (y - r.lowEdge) * r.lowSlope)) *
           std::min(1.0, std::max(0.0, (r.highEdge - y) * r.highSlope));
}

inline double rampSlope(const MeanField::Ramp& r, double y) {
    if (r.notEqual) {
        const double d = y - r.lowEdge;
        return std::fabs(d) >= 1 ? 0.0 : d >= 0 ? 1.0 : -1.0;
    }
    const double below = (y - r.lowEdge) * r.lowSlope, above = (r.highEdge - y) * r.highSlope;
    if (below <= 0 || above <= 0) return 0;
    const double low = std::min(1.0, below), high = std::min(1.0, above);
    return (below < 1 ? r.lowSlope * high : 0.0) - (above < 1 ? r.highSlope * low : 0.0);
}

}  // namespace

MeanField::MeanField(const verify::Model& model) {
    Compiler compiler(model);
    for (std::uint32_t p = 0; p < model.processes.size(); ++p) compiler.add(p);
    compiler.end();
    variables_ = std::move(compiler.variables);
    initial_ = std::move(compiler.initial);
    reactions_ = std::move(compiler.reactions);
    factors_ = std::move(compiler.factors);
    ramps_ = std::move(compiler.ramps);
    changes_ = std::move(compiler.changes);
}

void MeanField::derivative(const double* y, double* dy) const {
    std::fill(dy, dy + variables_.size(), 0.0);
    const Factor* factor = factors_.data();
    const Ramp* ramp = ramps_.data();
    const Change* change = changes_.data();
    for (std::size_t r = 0, end = reactions_.size() - 1; r < end; ++r) {
        const Reaction& next = reactions_[r + 1];
        double rate = reactions_[r].coefficient;
        for (const Factor* last = factors_.data() + next.firstFactor; factor != last; ++factor)
            rate *= std::max(0.0, factor->constant + factor->sign * y[factor->index]);
        for (const Ramp* last = ramps_.data() + next.firstRamp; ramp != last; ++ramp) rate *= rampValue(*ramp, y[ramp->index]);
        for (const Change* last = changes_.data() + next.firstChange; change != last; ++change)
            dy[change->index] += change->amount * rate;
    }
}

void MeanField::jacobian(const double* y, double* columns) const {
    const std::size_t n = variables_.size();
    // Per reaction, each factor's value and slope, then the rate's slope
    // along it as the product of the others.
    std::vector<double> value, slope;
    std::vector<std::uint32_t> along;
    for (std::size_t r = 0, end = reactions_.size() - 1; r < end; ++r) {
        const Reaction& at = reactions_[r];
        const Reaction& next = reactions_[r + 1];
        value.clear(), slope.clear(), along.clear();
        for (std::uint32_t f = at.firstFactor; f < next.firstFactor; ++f) {
            const Factor& x = factors_[f];
            const double v = x.constant + x.sign * y[x.index];
            value.push_back(std::max(0.0, v));
            slope.push_back(v > 0 ? x.sign : 0.0);
            along.push_back(x.index);
        }
        for (std::uint32_t g = at.firstRamp; g < next.firstRamp; ++g) {
            const Ramp& x = ramps_[g];
            value.push_back(rampValue(x, y[x.index]));
            slope.push_back(rampSlope(x, y[x.index]));
            along.push_back(x.index);
        }
        for (std::size_t j = 0; j < value.size(); ++j) {
            if (slope[j] == 0) continue;
            double d = at.coefficient * slope[j];
            for (std::size_t i = 0; i < value.size(); ++i)
                if (i != j) d *= value[i];
            if (d == 0) continue;
            double* column = columns + std::size_t{along[j]} * n;
            for (std::uint32_t c = at.firstChange; c < next.firstChange; ++c)
                column[changes_[c].index] += changes_[c].amount * d;
        }
    }
}

}  // namespace quorvel::ode
