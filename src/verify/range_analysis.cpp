#include "verify/range_analysis.h"

#include <algorithm>

#include "verify/transition_plan.h"

namespace quorvel::verify {
namespace {

// Rounds over every transition before a slot whose bounds still move is
// given its declared range.
constexpr int maxRounds = 4096;

Interval hull(Interval a, Interval b) { return {std::min(a.low, b.low), std::max(a.high, b.high)}; }

// Narrows the values by the guard's bounds; false when it cannot hold.
bool applyGuard(const Program& guard, std::vector<Interval>& values) {
    std::vector<Bound> bounds;
    conjunctionBounds(guard, nullptr, bounds);
    for (const Bound& b : bounds) {
        Interval& v = values[b.slot];
        v.low = std::max(v.low, b.low);
        v.high = std::min(v.high, b.high);
        if (v.low > v.high) return false;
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
