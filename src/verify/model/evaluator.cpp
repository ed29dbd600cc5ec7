/*
 * Runs a compiled Program as a stack machine over a state's int and double slot arrays. integer
 * and real both call run, which executes the code from its first instruction to its last, then
 * read the one value the program leaves at stack_[0]. Each instruction pushes a value, rewrites
 * the top in place, or pops two operands and writes the result where the lower one was. Jumps add
 * their operand to the instruction pointer before the loop's own increment.
 */
#include "verify/model/evaluator.h"

#include <cstring>

namespace quorvel::verify {

// Gives the stack one more entry than the model's deepest program, the same margin run keeps when
// it grows the stack for a deeper program.
Evaluator::Evaluator(const Model& model) : stack_(model.maxStack + 1) {}

std::int64_t Evaluator::integer(const Program& p, const std::int32_t* ints, const double* doubles) {
    run(p, ints, doubles);
    return stack_[0].i;
}

double Evaluator::real(const Program& p, const std::int32_t* ints, const double* doubles) {
    run(p, ints, doubles);
    return stack_[0].d;
}

void Evaluator::run(const Program& p, const std::int32_t* ints, const double* doubles) {
    // Programs compiled after the model (queries) may need a deeper stack.
    if (stack_.size() <= p.maxStack) stack_.resize(p.maxStack + 1);
    Value* base = stack_.data();
    Value* top = base - 1;  // the topmost value
    const Instruction* code = p.code.data();
    const Instruction* end = code + p.code.size();
    // A jump with operand n moves on n instructions beyond the next one, because the loop
    // increments i after the case. Operand 0 falls through, and operand 2 skips two instructions.
    for (const Instruction* i = code; i < end; ++i) {
        switch (i->op) {
        case Op::PushInt: (++top)->i = i->a; break;
        case Op::PushDouble: {
            // Rebuilds the 64-bit pattern that pushDouble split into two operands, with a holding
            // the low half and b the high half. memcpy reinterprets the bits as a double without a
            // cast between types.
            std::uint64_t bits = static_cast<std::uint32_t>(i->a) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(i->b)) << 32);
            std::memcpy(&(++top)->d, &bits, sizeof bits);
            break;
        }
        case Op::LoadInt: (++top)->i = ints[i->a]; break;
        case Op::LoadDouble: (++top)->d = doubles[i->a]; break;
        case Op::IntToDouble: top->d = static_cast<double>(top->i); break;
        // Integer results are computed in 64 bits so that fit32 can see a 32-bit overflow:
        // negating -2147483648 gives 2147483648.
        case Op::NegInt: top->i = fit32(-top->i); break;
        case Op::NegDouble: top->d = -top->d; break;
        case Op::Not: top->i = top->i == 0; break;
        case Op::AddInt: --top; top->i = fit32(top->i + top[1].i); break;
        case Op::SubInt: --top; top->i = fit32(top->i - top[1].i); break;
        // Both factors are within 32 bits, so the 64-bit product is exact before fit32 checks it:
        // 65536 * 65536 gives 4294967296.
        case Op::MulInt: --top; top->i = fit32(top->i * top[1].i); break;
        case Op::DivInt: --top; top->i = divide(top->i, top[1].i); break;
        case Op::ModInt: --top; top->i = modulo(top->i, top[1].i); break;
        case Op::AddDouble: --top; top->d = top->d + top[1].d; break;
        case Op::SubDouble: --top; top->d = top->d - top[1].d; break;
        case Op::MulDouble: --top; top->d = top->d * top[1].d; break;
        case Op::DivDouble: --top; top->d = top->d / top[1].d; break;
        case Op::LtInt: --top; top->i = top->i < top[1].i; break;
        case Op::LeInt: --top; top->i = top->i <= top[1].i; break;
        case Op::GtInt: --top; top->i = top->i > top[1].i; break;
        case Op::GeInt: --top; top->i = top->i >= top[1].i; break;
        case Op::EqInt: --top; top->i = top->i == top[1].i; break;
        case Op::NeInt: --top; top->i = top->i != top[1].i; break;
        case Op::LtDouble: --top; top->i = top->d < top[1].d; break;
        case Op::LeDouble: --top; top->i = top->d <= top[1].d; break;
        case Op::GtDouble: --top; top->i = top->d > top[1].d; break;
        case Op::GeDouble: --top; top->i = top->d >= top[1].d; break;
        case Op::EqDouble: --top; top->i = top->d == top[1].d; break;
        case Op::NeDouble: --top; top->i = top->d != top[1].d; break;
        case Op::ToBool: top->i = top->i != 0; break;
        // For &&, a false left side stays on the stack as the whole result (0) and the right side
        // is skipped. A true left side is popped, so the right side's code pushes the result in
        // its place.
        case Op::JumpIfFalseKeep:
            if (top->i == 0) i += i->a;
            else --top;
            break;
        case Op::JumpIfTrueKeep:
            // For ||, a nonzero left side is turned into 1, which is the result, and the right
            // side is skipped.
            if (top->i != 0) {
                top->i = 1;
                i += i->a;
            } else {
                --top;
            }
            break;
        case Op::JumpIfFalse:
            // Pops the condition of ?: in both cases, because the chosen branch pushes the result.
            if ((top--)->i == 0) i += i->a;
            break;
        case Op::Jump: i += i->a; break;
        // The fused forms read the slot and compare or add in one step, pushing a new value with
        // no load before them.
        case Op::LtIntSlotConst: (++top)->i = ints[i->a] < i->b; break;
        case Op::LeIntSlotConst: (++top)->i = ints[i->a] <= i->b; break;
        case Op::GtIntSlotConst: (++top)->i = ints[i->a] > i->b; break;
        case Op::GeIntSlotConst: (++top)->i = ints[i->a] >= i->b; break;
        case Op::EqIntSlotConst: (++top)->i = ints[i->a] == i->b; break;
        case Op::NeIntSlotConst: (++top)->i = ints[i->a] != i->b; break;
        case Op::AddIntSlotConst: (++top)->i = fit32(static_cast<std::int64_t>(ints[i->a]) + i->b); break;
        // Reads the flag that setDeadlocked set for the state being evaluated.
        case Op::LoadDeadlock: (++top)->i = deadlocked_; break;
        }
    }
}

}  // namespace quorvel::verify
