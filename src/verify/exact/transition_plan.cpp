#include "verify/exact/transition_plan.h"

#include <algorithm>

namespace quorvel::verify {
namespace {

// Whether the guard is a chain of terms joined by && at its top level:
// each && jump lands on the next && or the end, and jumps inside a term
// stay inside it. Only then does every term have to hold.
bool isConjunction(const std::vector<Instruction>& code, std::vector<std::size_t>& cuts) {
    for (std::size_t i = 0; i < code.size(); ++i)
        if (code[i].op == Op::JumpIfFalseKeep) cuts.push_back(i);
    cuts.push_back(code.size());
    std::size_t segment = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (i == cuts[segment]) {
            std::size_t target = i + 1 + static_cast<std::size_t>(code[i].a);
            if (std::find(cuts.begin() + static_cast<std::ptrdiff_t>(segment) + 1, cuts.end(), target) == cuts.end())
                return false;
            ++segment;
            continue;
        }
        Op op = code[i].op;
        if ((op == Op::JumpIfTrueKeep || op == Op::JumpIfFalse || op == Op::Jump) &&
            i + 1 + static_cast<std::size_t>(code[i].a) > cuts[segment])
            return false;
    }
    return true;
}

// The bound "x OP k" puts on x, or false for != and other operators.
bool boundOf(Op op, std::int64_t k, std::int64_t& low, std::int64_t& high) {
    low = -2147483648LL;
    high = 2147483647LL;
    switch (op) {
    case Op::LtIntSlotConst: case Op::LtInt: high = k - 1; return true;
    case Op::LeIntSlotConst: case Op::LeInt: high = k; return true;
    case Op::GtIntSlotConst: case Op::GtInt: low = k + 1; return true;
    case Op::GeIntSlotConst: case Op::GeInt: low = k; return true;
    case Op::EqIntSlotConst: case Op::EqInt: low = high = k; return true;
    default: return false;
    }
}

}  // namespace

bool conjunctionBounds(const Program& guard, const std::vector<Interval>* ranges, std::vector<Bound>& bounds) {
    const std::vector<Instruction>& code = guard.code;
    std::vector<std::size_t> cuts;
    if (!isConjunction(code, cuts)) return false;
    bool all = true;
    std::size_t start = 0;
    for (std::size_t cut : cuts) {
        std::size_t n = cut - start;
        const Instruction* term = code.data() + start;
        std::int64_t low, high;
        if (n == 1 && term[0].op == Op::PushInt) {
            // A term the compiler folded (a constant compared): true adds
            // nothing, false no value meets.
            if (term[0].a == 0) bounds.push_back(Bound{0, 1, 0});
        } else if (n == 1 && boundOf(term[0].op, term[0].b, low, high)) {
            bounds.push_back(Bound{static_cast<std::uint32_t>(term[0].a), low, high});
        } else if (n == 3 && term[0].op == Op::AddIntSlotConst && term[1].op == Op::PushInt &&
                   boundOf(term[2].op, term[1].a, low, high)) {
            // x + c OP k is x OP k - c, unless x + c can overflow (an
            // evaluation error the Evaluator must report).
            std::int64_t c = term[0].b;
            const Interval* x = ranges ? &(*ranges)[static_cast<std::size_t>(term[0].a)] : nullptr;
            if (x && (x->low + c < -2147483648LL || x->high + c > 2147483647LL)) {
                all = false;
            } else {
                bounds.push_back(Bound{static_cast<std::uint32_t>(term[0].a), low - c, high - c});
            }
        } else {
            all = false;
        }
        start = cut + 1;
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
            const std::vector<Instruction>& code = a.value.code;
            bool once = std::none_of(plan.updates.begin(), plan.updates.end(),
                                     [&](const Update& u) { return u.variable == a.variable; });
            if (v.kind != VariableKind::Double && once && code.size() == 1 && code[0].op == Op::AddIntSlotConst &&
                static_cast<std::uint32_t>(code[0].a) == v.slot) {
                plan.updates.push_back(Update{a.variable, true, code[0].b});
            } else if (v.kind != VariableKind::Double && once && code.size() == 1 && code[0].op == Op::PushInt) {
                plan.updates.push_back(Update{a.variable, false, code[0].a});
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
