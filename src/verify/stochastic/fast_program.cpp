/*
 * Recognises three bytecode shapes at construction and evaluates them straight from the state's
 * ints: an integer slot plus a constant, a conjunction of integer comparisons, and a double
 * guard-times-product rate. Every other shape, and any program that reads deadlock, goes to the
 * Evaluator. The constructor matches instructions by position and returns, leaving the kind
 * Generic, at the first mismatch. holds, real and integer each take the direct path only for their
 * own kind, and the Program is held by reference, so it must outlive this object.
 */
#include "verify/stochastic/fast_program.h"

#include <cstring>

#include "verify/model/arithmetic.h"

namespace quorvel::stochastic {
namespace {

using verify::Instruction;
using verify::Op;

// Both tests rely on the comparison ops forming contiguous runs in Op. plainCompare maps a slot
// compare to the plain one at the same offset.
bool isIntCompare(Op op) { return op >= Op::LtInt && op <= Op::NeInt; }
bool isSlotCompare(Op op) { return op >= Op::LtIntSlotConst && op <= Op::NeIntSlotConst; }

Op plainCompare(Op slotCompare) {
    return static_cast<Op>(static_cast<int>(Op::LtInt) + (static_cast<int>(slotCompare) - static_cast<int>(Op::LtIntSlotConst)));
}

double doubleOf(const Instruction& i) {
    // The double's 64 bits are split between a (low half) and b (high half); memcpy reassembles
    // them.
    const std::uint64_t bits =
        static_cast<std::uint32_t>(i.a) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(i.b)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

}  // namespace

FastProgram::Atom FastProgram::atom(std::uint32_t slot, std::int32_t addend, Op compare, std::int32_t constant) {
    // Values are 32-bit ints: the interval's open ends stay beyond them.
    constexpr std::int64_t below = -(std::int64_t{1} << 40);
    constexpr std::int64_t above = std::int64_t{1} << 40;
    const std::int64_t c = constant;
    switch (compare) {
    // For example, x < 5 becomes the interval [-2^40, 4].
    case Op::LtInt: return {slot, addend, false, false, below, c - 1};
    case Op::LeInt: return {slot, addend, false, false, below, c};
    case Op::GtInt: return {slot, addend, false, false, c + 1, above};
    case Op::GeInt: return {slot, addend, false, false, c, above};
    case Op::EqInt: return {slot, addend, false, false, c, c};
    // Any other compare becomes != constant.
    default: return {slot, addend, true, false, c, c};
    }
}

FastProgram::FastProgram(const verify::Program& program) : program_(program), empty_(program.empty()) {
    const auto& code = program.code;
    const std::size_t n = code.size();
    // An empty program, or one that reads deadlock, stays Generic.
    if (n == 0 || program.readsDeadlock) return;
    if (n == 1 && code[0].op == Op::AddIntSlotConst && program.type != verify::ValueType::Double) {
        kind_ = Kind::SlotPlusConstant;
        slot_ = static_cast<std::uint32_t>(code[0].a);
        addend_ = code[0].b;
        return;
    }
    // The conjunction: atoms, each after the first preceded by a
    // JumpIfFalseKeep that lands right after the atom that follows it (the
    // chain a && b && c compiles to).
    std::size_t i = 0;
    std::vector<Atom> atoms;
    std::size_t count = 0;
    for (;;) {
        Atom atom{};
        bool alwaysTrue = false;
        std::size_t start = i;
        // A constant pushed before a jump is a folded comparison. A true one is dropped, and a
        // false one is kept as a never atom, which fails the conjunction.
        if (i + 1 < n && code[i].op == Op::PushInt &&
            (code[i + 1].op == Op::JumpIfFalseKeep || code[i + 1].op == Op::JumpIfFalse)) {
            // A comparison of variables no transition changes, folded.
            alwaysTrue = code[i].a != 0;
            atom.never = true;
            i += 1;
        } else if (i < n && isSlotCompare(code[i].op)) {
            atom = FastProgram::atom(static_cast<std::uint32_t>(code[i].a), 0, plainCompare(code[i].op), code[i].b);
            i += 1;
        } else if (i + 2 < n && code[i].op == Op::AddIntSlotConst && code[i + 1].op == Op::PushInt &&
                   isIntCompare(code[i + 2].op)) {
            // AddIntSlotConst pushes ints[slot] + addend, PushInt pushes the constant, and the
            // third instruction compares them.
            atom = FastProgram::atom(static_cast<std::uint32_t>(code[i].a), code[i].b, code[i + 2].op, code[i + 1].a);
            i += 3;
        } else {
            return;
        }
        if (count > 0) {
            // The jump before this atom must land right after it.
            const std::size_t jump = start - 1;
            // Jump offsets count from the next instruction, so the target is jump + 1 + a. Any
            // other landing point is not a plain && chain, and the program stays Generic.
            if (jump + 1 + static_cast<std::size_t>(code[jump].a) != i) return;
        }
        ++count;
        if (!alwaysTrue) atoms.push_back(atom);
        if (i < n && code[i].op == Op::JumpIfFalseKeep) {
            ++i;
            continue;
        }
        break;
    }
    // When every atom folded to true, atoms_ is empty and the conjunction always holds.
    if (i == n && program.type != verify::ValueType::Double) {
        kind_ = Kind::Conjunction;
        atoms_ = std::move(atoms);
        return;
    }
    // guard ? c * factors : 0.0
    if (program.type != verify::ValueType::Double || i >= n || code[i].op != Op::JumpIfFalse) return;
    // Target of the guard's jump, which must be the final PushDouble 0.0.
    const std::size_t elseAt = i + 1 + static_cast<std::size_t>(code[i].a);
    ++i;
    if (i >= n || code[i].op != Op::PushDouble) return;
    const double coefficient = doubleOf(code[i]);
    ++i;
    std::vector<Factor> factors;
    while (i < n && code[i].op != Op::Jump) {
        if (i + 2 < n && code[i].op == Op::LoadInt && code[i + 1].op == Op::IntToDouble &&
            code[i + 2].op == Op::MulDouble) {
            factors.push_back({Factor::Variable, static_cast<std::uint32_t>(code[i].a), 0, 0.0});
            i += 3;
        } else if (i + 1 < n && code[i].op == Op::PushDouble && code[i + 1].op == Op::MulDouble) {
            factors.push_back({Factor::Constant, 0, 0, doubleOf(code[i])});
            i += 2;
        } else if (i + 4 < n && code[i].op == Op::PushInt && code[i + 1].op == Op::LoadInt &&
                   code[i + 2].op == Op::SubInt && code[i + 3].op == Op::IntToDouble &&
                   code[i + 4].op == Op::MulDouble) {
            // PushInt c, LoadInt slot, SubInt is c - ints[slot].
            factors.push_back({Factor::Complement, static_cast<std::uint32_t>(code[i + 1].a), code[i].a, 0.0});
            i += 5;
        } else {
            return;
        }
    }
    // The tail must be exactly Jump 1 and then PushDouble 0.0, with the guard's jump landing on
    // that PushDouble; Jump 1 skips just the else value.
    if (i + 2 != n || code[i].a != 1 || elseAt != i + 1 || code[i + 1].op != Op::PushDouble ||
        doubleOf(code[i + 1]) != 0.0)
        return;
    kind_ = Kind::GuardedProduct;
    atoms_ = std::move(atoms);
    coefficient_ = coefficient;
    factors_ = std::move(factors);
}

bool FastProgram::conjunction(const std::int32_t* ints) const {
    // Atoms run in order up to the first false one, as && does; a folded
    // false atom stops them there too.
    for (const Atom& atom : atoms_) {
        if (atom.never) return false;
        std::int64_t value = ints[atom.slot];
        // fit32 gives the overflow check the header describes; with addend 0, no sum is formed to
        // overflow.
        if (atom.addend != 0) value = verify::fit32(value + atom.addend);
        // As unsigned, value - low exceeds high - low exactly when value lies outside [low, high].
        // For [-2^40, 4], value 5 gives 2^40 + 5 > 2^40 + 4, so the atom fails.
        if (atom.notEqual ? value == atom.low
                          : static_cast<std::uint64_t>(value - atom.low) > static_cast<std::uint64_t>(atom.high - atom.low))
            return false;
    }
    return true;
}

bool FastProgram::holds(verify::Evaluator& evaluator, const verify::State& state) const {
    if (kind_ == Kind::Conjunction) return conjunction(state.ints.data());
    return evaluator.holds(program_, state);
}

double FastProgram::real(verify::Evaluator& evaluator, const verify::State& state) const {
    if (kind_ != Kind::GuardedProduct) return evaluator.real(program_, state);
    const std::int32_t* ints = state.ints.data();
    // A false guard gives 0.0, the else value.
    if (!conjunction(ints)) return 0.0;
    double product = coefficient_;
    for (const Factor& f : factors_) {
        if (f.mode == Factor::Constant) {
            product *= f.value;
            continue;
        }
        const std::int64_t x =
            f.mode == Factor::Complement ? verify::fit32(std::int64_t{f.constant} - ints[f.slot]) : ints[f.slot];
        // Factors are multiplied in program order, starting from the coefficient, so the rounding
        // is the same as the Evaluator's.
        product *= static_cast<double>(x);
    }
    return product;
}

std::int64_t FastProgram::integer(verify::Evaluator& evaluator, const verify::State& state) const {
    // The int64 sum of two 32-bit values cannot overflow; fit32 then checks the 32-bit range.
    if (kind_ == Kind::SlotPlusConstant) return verify::fit32(std::int64_t{state.ints[slot_]} + addend_);
    return evaluator.integer(program_, state);
}

}  // namespace quorvel::stochastic
