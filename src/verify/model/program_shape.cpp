/*
 * Recognizes a few common forms of a compiled Program and describes them as data: findShape tries
 * a lone constant, a lone slot-plus-constant, a double-typed "test ? product : 0.0", and otherwise
 * an &&-chain of int comparisons. isChain checks that every && jump lands on a term boundary,
 * chainConditions turns each recognized term into a Condition, and guardedProduct reuses that for
 * its test. An unrecognized program leaves the shape's kind at its default.
 */
#include "verify/model/program_shape.h"

#include <algorithm>
#include <cstring>

#include "verify/model/program.h"

namespace quorvel::verify {
namespace {

// The int32 range a Condition starts with, held as int64 so that k - 1 and k + 1 cannot overflow:
// LtInt with k = intMin gives high = intMin - 1, below low, a range no value meets.
constexpr std::int64_t intMin = -2147483648LL;
constexpr std::int64_t intMax = 2147483647LL;

// PushDouble carries the double's low 32 bits in a and its high 32 bits in b.
double doubleOf(const Instruction& i) {
    const std::uint64_t bits =
        static_cast<std::uint32_t>(i.a) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(i.b)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool isIntCompare(Op op) { return op >= Op::LtInt && op <= Op::NeInt; }
bool isSlotCompare(Op op) { return op >= Op::LtIntSlotConst && op <= Op::NeIntSlotConst; }

// Relies on the six slot comparisons being in the same order as LtInt to NeInt, so GeIntSlotConst,
// fourth of its run, maps to GeInt.
Op plainCompare(Op slotCompare) {
    return static_cast<Op>(static_cast<int>(Op::LtInt) + (static_cast<int>(slotCompare) - static_cast<int>(Op::LtIntSlotConst)));
}

// ints[slot] + addend OP k, OP one of the plain int comparisons.
Condition compared(std::uint32_t slot, std::int32_t addend, Op op, std::int64_t k) {
    Condition c{slot, addend, false, intMin, intMax};
    switch (op) {
    case Op::LtInt: c.high = k - 1; break;
    case Op::LeInt: c.high = k; break;
    case Op::GtInt: c.low = k + 1; break;
    case Op::GeInt: c.low = k; break;
    case Op::EqInt: c.low = c.high = k; break;
    default:
        c.notEqual = true;
        c.low = c.high = k;
        break;
    }
    return c;
}

// Low 1 above high 0: an empty range, a condition nothing meets.
Condition never() { return Condition{0, 0, false, 1, 0}; }

// Whether code[0, n) is a chain of terms joined by && at its top level:
// each && jump lands on the next && or the end, and jumps inside a term
// stay inside it. Only then does every term have to hold. `cuts` gets the
// &&s' places and n.
bool isChain(const Instruction* code, std::size_t n, std::vector<std::size_t>& cuts) {
    // Every JumpIfFalseKeep is taken as a cut, even one nested inside a term; its target is then
    // no cut and the chain is refused.
    for (std::size_t i = 0; i < n; ++i)
        if (code[i].op == Op::JumpIfFalseKeep) cuts.push_back(i);
    cuts.push_back(n);
    std::size_t segment = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == cuts[segment]) {
            // For "a && b", the jump after a's code skips b's and lands on n, the last cut.
            std::size_t target = i + 1 + static_cast<std::size_t>(code[i].a);
            if (std::find(cuts.begin() + static_cast<std::ptrdiff_t>(segment) + 1, cuts.end(), target) == cuts.end())
                return false;
            ++segment;
            continue;
        }
        Op op = code[i].op;
        // A jump inside a term may land at most on its own cut, where the term's value is
        // complete.
        if ((op == Op::JumpIfTrueKeep || op == Op::JumpIfFalse || op == Op::Jump) &&
            i + 1 + static_cast<std::size_t>(code[i].a) > cuts[segment])
            return false;
    }
    return true;
}

// The conditions of the chain code[0, n) into `out`; true when they are
// all of it.
bool chainConditions(const Instruction* code, std::size_t n, std::vector<Condition>& out) {
    std::vector<std::size_t> cuts;
    cuts.reserve(8);  // a label's few terms without growing
    if (!isChain(code, n, cuts)) return false;
    out.reserve(out.size() + cuts.size());  // at most a condition a term, grown once
    bool all = true;
    std::size_t start = 0;
    for (std::size_t cut : cuts) {
        const Instruction* term = code + start;
        std::size_t size = cut - start;
        start = cut + 1;
        if (size == 1 && term[0].op == Op::PushInt) {
            // Folded (a comparison of constants): true adds nothing.
            if (term[0].a == 0) out.push_back(never());
        } else if (size == 1 && isSlotCompare(term[0].op)) {
            out.push_back(compared(static_cast<std::uint32_t>(term[0].a), 0, plainCompare(term[0].op), term[0].b));
        } else if (size == 3 && term[0].op == Op::AddIntSlotConst && term[1].op == Op::PushInt && isIntCompare(term[2].op)) {
            out.push_back(compared(static_cast<std::uint32_t>(term[0].a), term[0].b, term[2].op, term[1].a));
        } else {
            // The loop goes on, so out still gets each term it can read; since every term of a
            // chain must hold, each is a condition the program needs even when false is returned.
            all = false;
        }
    }
    return all;
}

// "test ? c * f1 * ... : 0.0": the test's chain, then PushDouble c, the
// factors each multiplied in, a jump over the else, and 0.0.
bool guardedProduct(const std::vector<Instruction>& code, ProgramShape& s) {
    const std::size_t n = code.size();
    // The else must be a final PushDouble 0.0, skipped by a Jump with a = 1 just before it.
    if (n < 5 || code[n - 1].op != Op::PushDouble || doubleOf(code[n - 1]) != 0.0 || code[n - 2].op != Op::Jump ||
        code[n - 2].a != 1)
        return false;
    std::size_t test = 0;
    // The test ends at the JumpIfFalse landing on the 0.0; test == 0 means no test code before it.
    while (test < n - 2 && !(code[test].op == Op::JumpIfFalse && test + 1 + static_cast<std::size_t>(code[test].a) == n - 1))
        ++test;
    if (test == 0 || test >= n - 2 || code[test + 1].op != Op::PushDouble) return false;
    std::vector<Condition> conditions;
    if (!chainConditions(code.data(), test, conditions)) return false;
    std::vector<Factor> factors;
    // Each factor must end before the Jump at n - 2; anything else refuses the shape and leaves s
    // untouched.
    for (std::size_t i = test + 2; i < n - 2;) {
        if (i + 2 < n - 2 && code[i].op == Op::LoadInt && code[i + 1].op == Op::IntToDouble && code[i + 2].op == Op::MulDouble) {
            factors.push_back({Factor::Kind::Variable, static_cast<std::uint32_t>(code[i].a), 0, 0.0});
            i += 3;
        } else if (i + 1 < n - 2 && code[i].op == Op::PushDouble && code[i + 1].op == Op::MulDouble) {
            factors.push_back({Factor::Kind::Number, 0, 0, doubleOf(code[i])});
            i += 2;
        } else if (i + 4 < n - 2 && code[i].op == Op::PushInt && code[i + 1].op == Op::LoadInt && code[i + 2].op == Op::SubInt &&
                   code[i + 3].op == Op::IntToDouble && code[i + 4].op == Op::MulDouble) {
            // PushInt k, LoadInt x, SubInt reads as k - x.
            factors.push_back({Factor::Kind::Complement, static_cast<std::uint32_t>(code[i + 1].a), code[i].a, 0.0});
            i += 5;
        } else {
            return false;
        }
    }
    s.kind = ShapeKind::GuardedProduct;
    s.conditions = std::move(conditions);
    s.coefficient = doubleOf(code[test + 1]);
    s.factors = std::move(factors);
    return true;
}

}  // namespace

ProgramShape findShape(const Program& program) {
    ProgramShape s;
    const std::vector<Instruction>& code = program.code;
    // A folded int or bool; 0 gets the never condition, so the program is still described by
    // conditions alone.
    if (code.size() == 1 && code[0].op == Op::PushInt) {
        s.kind = ShapeKind::Constant;
        s.integer = code[0].a;
        if (s.integer == 0) s.conditions.push_back(never());
        s.onlyConditions = true;
        return s;
    }
    if (code.size() == 1 && code[0].op == Op::PushDouble) {
        s.kind = ShapeKind::Constant;
        s.real = doubleOf(code[0]);
        return s;
    }
    if (code.size() == 1 && code[0].op == Op::AddIntSlotConst) {
        s.kind = ShapeKind::SlotPlusConstant;
        s.slot = static_cast<std::uint32_t>(code[0].a);
        s.addend = code[0].b;
        return s;
    }
    // A double program is read only as a guarded product; otherwise s keeps its default kind.
    if (program.type == ValueType::Double) {
        guardedProduct(code, s);
        return s;
    }
    // s.conditions may hold some terms even when onlyConditions is false.
    s.onlyConditions = chainConditions(code.data(), code.size(), s.conditions);
    if (s.onlyConditions) s.kind = ShapeKind::Conjunction;
    return s;
}

}  // namespace quorvel::verify
