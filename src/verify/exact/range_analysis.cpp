#include "verify/exact/range_analysis.h"

#include <algorithm>
#include <cstdint>
#include <deque>

#include "verify/exact/transition_plan.h"

namespace quorvel::verify {
namespace {

// Times a slot's bounds may grow before it is given its declared range.
constexpr int maxRounds = 4096;

Interval hull(Interval a, Interval b) { return {std::min(a.low, b.low), std::max(a.high, b.high)}; }

// Narrows the values by a guard's bounds, noting each slot it narrows in
// `touched`; false when it cannot hold.
bool applyGuard(const std::vector<Bound>& bounds, std::vector<Interval>& values, std::vector<std::size_t>& touched) {
    for (const Bound& b : bounds) {
        touched.push_back(b.slot);
        Interval& v = values[b.slot];
        v.low = std::max(v.low, b.low);
        v.high = std::min(v.high, b.high);
        if (v.low > v.high) return false;
    }
    return true;
}

// The interval of an int program's value, or `fallback` for code beyond
// straight-line + - * over slots and constants. `stack` is scratch, kept
// by the caller so that no value allocates.
Interval valueRange(const Program& p, const std::vector<Interval>& values, Interval fallback,
                    std::vector<Interval>& stack) {
    stack.clear();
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
    // A guard's bounds depend on no value: taken once.
    std::vector<std::vector<Bound>> guardBounds(model.transitions.size());
    for (std::size_t i = 0; i < model.transitions.size(); ++i)
        conjunctionBounds(model.transitions[i].guard, nullptr, guardBounds[i]);

    // The transitions whose outcome reads each slot: a transition is looked
    // at again only when a range it reads has grown, so the work follows
    // the changes, not rounds over every transition.
    std::vector<std::vector<std::uint32_t>> readers(model.intSlots);
    auto reads = [&](std::size_t slot, std::uint32_t transition) {
        if (readers[slot].empty() || readers[slot].back() != transition) readers[slot].push_back(transition);
    };
    for (std::uint32_t i = 0; i < model.transitions.size(); ++i) {
        for (const Bound& b : guardBounds[i]) reads(b.slot, i);
        for (const Assignment& a : model.transitions[i].assignments) {
            for (const Instruction& op : a.value.code) {
                if (op.op == Op::LoadInt || op.op == Op::AddIntSlotConst) reads(static_cast<std::size_t>(op.a), i);
            }
        }
    }

    // The values a transition sees: `ranges`, narrowed by its guard and
    // changed by its assignments. Only the slots it touched are put back
    // afterwards.
    std::vector<Interval> values = ranges;
    std::vector<std::size_t> touched;
    std::vector<Interval> stack;
    std::vector<int> growths(model.intSlots, 0);
    std::deque<std::uint32_t> work;
    std::vector<bool> queued(model.transitions.size(), true);
    // The slots one transition grew, and whether it reads one of them.
    std::vector<std::uint32_t> grown;
    std::vector<std::uint32_t> grownMark(model.intSlots, UINT32_MAX);
    for (std::uint32_t i = 0; i < model.transitions.size(); ++i) work.push_back(i);
    // One look at transition i; true when it grew a slot it reads itself.
    auto apply = [&](std::uint32_t i) {
        const Transition& t = model.transitions[i];
        for (std::size_t slot : touched) values[slot] = ranges[slot];
        touched.clear();
        if (!applyGuard(guardBounds[i], values, touched)) return false;
        bool again = false;
        for (const Assignment& a : t.assignments) {
            const Variable& v = model.variables[a.variable];
            if (v.kind == VariableKind::Double) continue;
            touched.push_back(v.slot);
            Interval d = declared[v.slot];
            Interval r = valueRange(a.value, values, d, stack);
            // Outside the declared range is an evaluation error, never a state.
            r = {std::max(r.low, d.low), std::min(r.high, d.high)};
            if (r.low > r.high) break;  // every value fails: nothing after it runs
            values[v.slot] = r;
            Interval joined = hull(ranges[v.slot], r);
            if (joined == ranges[v.slot]) continue;
            ranges[v.slot] = ++growths[v.slot] < maxRounds ? joined : d;
            if (grownMark[v.slot] != i) {
                grownMark[v.slot] = i;
                grown.push_back(v.slot);
            }
            const auto& r2 = readers[v.slot];
            again = again || std::binary_search(r2.begin(), r2.end(), i);
        }
        return again;
    };
    while (!work.empty()) {
        std::uint32_t i = work.front();
        work.pop_front();
        queued[i] = false;
        grown.clear();
        // A transition that feeds itself (x = x + 1 while x < max) is run
        // to its own fixed point before its slots' readers are queued, so
        // that a slot read by many is not queued for again at every step.
        while (apply(i)) {
        }
        for (std::uint32_t slot : grown) {
            grownMark[slot] = UINT32_MAX;
            for (std::uint32_t reader : readers[slot]) {
                if (!queued[reader] && reader != i) {
                    queued[reader] = true;
                    work.push_back(reader);
                }
            }
        }
    }
    return ranges;
}

}  // namespace quorvel::verify
