#include "verify/exact/transition_plan.h"

#include <algorithm>

namespace quorvel::verify {

bool conjunctionBounds(const Program& guard, const std::vector<Interval>* ranges, std::vector<Bound>& bounds) {
    // A missing guard: true, the conjunction of no bounds.
    if (guard.empty()) return true;
    const ProgramShape& shape = guard.shape;
    if (shape.kind == ShapeKind::GuardedProduct) return false;
    bool all = shape.onlyConditions;
    for (const Condition& c : shape.conditions) {
        if (c.notEqual) {
            all = false;
            continue;
        }
        // x + c in [low, high] is x in [low - c, high - c], unless x + c
        // can overflow (an evaluation error the Evaluator must report).
        const Interval* x = ranges && c.addend != 0 ? &(*ranges)[c.slot] : nullptr;
        if (x && (x->low + c.addend < -2147483648LL || x->high + c.addend > 2147483647LL)) {
            all = false;
            continue;
        }
        bounds.push_back(Bound{c.slot, c.low - c.addend, c.high - c.addend});
    }
    return all;
}

std::vector<TransitionPlan> planTransitions(const Model& model, const std::vector<Interval>& ranges) {
    std::vector<TransitionPlan> plans(model.transitions.size());
    for (std::size_t i = 0; i < model.transitions.size(); ++i) {
        const Transition& t = model.transitions[i];
        TransitionPlan& plan = plans[i];
        plan.boundsOnly = conjunctionBounds(t.guard, &ranges, plan.bounds);
        plan.updatesOnly = true;
        for (const Assignment& a : t.assignments) {
            const Variable& v = model.variables[a.variable];
            const ProgramShape& value = a.value.shape;
            bool once = std::none_of(plan.updates.begin(), plan.updates.end(),
                                     [&](const Update& u) { return u.variable == a.variable; });
            bool integral = v.kind != VariableKind::Double && a.value.type != ValueType::Double;
            if (integral && once && value.kind == ShapeKind::SlotPlusConstant && value.slot == v.slot) {
                plan.updates.push_back(Update{a.variable, true, value.addend});
            } else if (integral && once && value.kind == ShapeKind::Constant) {
                plan.updates.push_back(Update{a.variable, false, static_cast<std::int32_t>(value.integer)});
            } else {
                plan.updatesOnly = false;
                plan.updates.clear();
                break;
            }
        }
    }
    return plans;
}

}  // namespace quorvel::verify
