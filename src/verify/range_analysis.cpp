#include "verify/range_analysis.h"

#include <algorithm>

namespace quorvel::verify {
namespace {

// Rounds over every transition before a slot whose bounds still move is
// given its declared range.
constexpr int maxRounds = 4096;

Interval hull(Interval a, Interval b) { return {std::min(a.low, b.low), std::max(a.high, b.high)}; }

// Narrows `v` so that "v OP k" can hold; false when it cannot.
bool narrow(Interval& v, Op op, std::int64_t k) {
    switch (op) {
    case Op::LtIntSlotConst: v.high = std::min(v.high, k - 1); break;
    case Op::LeIntSlotConst: v.high = std::min(v.high, k); break;
    case Op::GtIntSlotConst: v.low = std::max(v.low, k + 1); break;
    case Op::GeIntSlotConst: v.low = std::max(v.low, k); break;
    case Op::EqIntSlotConst:
        v.low = std::max(v.low, k);
        v.high = std::min(v.high, k);
        break;
    default: break;
    }
    return v.low <= v.high;
}

Op fusedOf(Op compare) {
    switch (compare) {
    case Op::LtInt: return Op::LtIntSlotConst;
    case Op::LeInt: return Op::LeIntSlotConst;
    case Op::GtInt: return Op::GtIntSlotConst;
    case Op::GeInt: return Op::GeIntSlotConst;
    case Op::EqInt: return Op::EqIntSlotConst;
    default: return Op::NeIntSlotConst;  // narrows nothing
    }
}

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
            if (std::find(cuts.begin() + static_cast<std::ptrdiff_t>(segment) + 1, cuts.end(), target) == cuts.end()) return false;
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

// Applies the guard's top-level terms that bound one slot; false when the
// guard cannot hold within `values`.
bool applyGuard(const Program& guard, std::vector<Interval>& values) {
    const std::vector<Instruction>& code = guard.code;
    std::vector<std::size_t> cuts;
    if (!isConjunction(code, cuts)) return true;
    std::size_t start = 0;
    for (std::size_t cut : cuts) {
        std::size_t n = cut - start;
        const Instruction* term = code.data() + start;
        if (n == 1 && term[0].op >= Op::LtIntSlotConst && term[0].op <= Op::NeIntSlotConst) {
            if (!narrow(values[static_cast<std::size_t>(term[0].a)], term[0].op, term[0].b)) return false;
        } else if (n == 3 && term[0].op == Op::AddIntSlotConst && term[1].op == Op::PushInt &&
                   term[2].op >= Op::LtInt && term[2].op <= Op::EqInt) {
            // x + c OP k  is  x OP k - c
            if (!narrow(values[static_cast<std::size_t>(term[0].a)], fusedOf(term[2].op),
                        static_cast<std::int64_t>(term[1].a) - term[0].b))
                return false;
        }
        start = cut + 1;
    }
    return true;
}

// The interval of an int program's value, or `fallback` for code beyond
// straight-line + - * over slots and constants.
Interval valueRange(const Program& p, const std::vector<Interval>& values, Interval fallback) {
    std::vector<Interval> stack;
    for (const Instruction& i : p.code) {
        switch (i.op) {
        case Op::PushInt: stack.push_back({i.a, i.a}); break;
        case Op::LoadInt: stack.push_back(values[static_cast<std::size_t>(i.a)]); break;
        case Op::AddIntSlotConst: {
            Interval v = values[static_cast<std::size_t>(i.a)];
            stack.push_back({v.low + i.b, v.high + i.b});
            break;
        }
        case Op::NegInt: stack.back() = {-stack.back().high, -stack.back().low}; break;
        case Op::AddInt:
        case Op::SubInt:
        case Op::MulInt: {
            Interval b = stack.back();
            stack.pop_back();
            Interval a = stack.back();
            if (i.op == Op::AddInt) stack.back() = {a.low + b.low, a.high + b.high};
            else if (i.op == Op::SubInt) stack.back() = {a.low - b.high, a.high - b.low};
            else {
                std::int64_t c[] = {a.low * b.low, a.low * b.high, a.high * b.low, a.high * b.high};
                stack.back() = {*std::min_element(c, c + 4), *std::max_element(c, c + 4)};
            }
            break;
        }
        default: return fallback;
        }
        // Values beyond 32 bits are overflow errors, never stored.
        if (stack.back().low < -2147483648LL || stack.back().high > 2147483647LL) return fallback;
    }
    return stack.size() == 1 ? stack.back() : fallback;
}

}  // namespace

std::vector<Interval> reachableRanges(const Model& model) {
    std::vector<Interval> declared(model.intSlots), ranges(model.intSlots);
    for (const Variable& v : model.variables) {
        if (v.kind == VariableKind::Double) continue;
        declared[v.slot] = {v.low, v.high};
        ranges[v.slot] = {v.initial, v.initial};
        if (v.kind == VariableKind::Location) ranges[v.slot] = declared[v.slot];
    }
    for (int round = 0;; ++round) {
        bool changed = false;
        for (const Transition& t : model.transitions) {
            std::vector<Interval> values = ranges;
            if (!applyGuard(t.guard, values)) continue;
            for (const Assignment& a : t.assignments) {
                const Variable& v = model.variables[a.variable];
                if (v.kind == VariableKind::Double) continue;
                Interval d = declared[v.slot];
                Interval r = valueRange(a.value, values, d);
                // Outside the declared range is an evaluation error, never a state.
                r = {std::max(r.low, d.low), std::min(r.high, d.high)};
                if (r.low > r.high) break;  // every value fails: nothing after it runs
                values[v.slot] = r;
                Interval joined = hull(ranges[v.slot], r);
                if (!(joined == ranges[v.slot])) {
                    ranges[v.slot] = round < maxRounds ? joined : d;
                    changed = true;
                }
            }
        }
        if (!changed) break;
    }
    return ranges;
}

}  // namespace quorvel::verify
