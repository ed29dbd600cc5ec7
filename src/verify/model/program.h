// A compiled expression: a short program for a stack machine, made once
// when the model is read and run by the Evaluator per state.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvel::verify {

// The model checker's three value types; bool and int mix freely, a double
// never becomes an int implicitly.
enum class ValueType : std::uint8_t { Int, Bool, Double };

inline bool isIntegral(ValueType t) { return t != ValueType::Double; }

enum class Op : std::uint8_t {
    PushInt,     // a
    PushDouble,  // the double whose bits are a (low) and b (high)
    LoadInt,     // State::ints[a]
    LoadDouble,  // State::doubles[a]
    IntToDouble,
    NegInt, NegDouble, Not,
    AddInt, SubInt, MulInt, DivInt, ModInt,
    AddDouble, SubDouble, MulDouble, DivDouble,
    LtInt, LeInt, GtInt, GeInt, EqInt, NeInt,
    LtDouble, LeDouble, GtDouble, GeDouble, EqDouble, NeDouble,
    ToBool,              // x != 0
    // Jumps go a instructions forward from the next one.
    JumpIfFalseKeep,     // && : top is 0 -> jump, keeping it; else pop
    JumpIfTrueKeep,      // || : top is not 0 -> replace by 1, jump; else pop
    JumpIfFalse,         // ?: : pop, jump when it was 0
    Jump,
    // Fused forms of the commonest shapes in guards: ints[a] OP b.
    LtIntSlotConst, LeIntSlotConst, GtIntSlotConst, GeIntSlotConst, EqIntSlotConst, NeIntSlotConst,
    // ints[a] + b
    AddIntSlotConst,
    // Queries: whether the state has no enabled transition (the search
    // tells the Evaluator before it runs the program).
    LoadDeadlock,
};

struct Instruction {
    Op op;
    std::int32_t a = 0;
    std::int32_t b = 0;
};

struct Program {
    std::vector<Instruction> code;  // empty: the program of a missing guard, true
    ValueType type = ValueType::Bool;
    unsigned maxStack = 0;          // deepest the stack gets while it runs
    // Indexes into Model::variables of what this program reads, ascending,
    // without the variables no transition assigns (their values are folded
    // in as constants).
    std::vector<std::uint32_t> reads;
    // The text it was compiled from starts here in the loaded model file.
    const char* where = nullptr;
    bool readsDeadlock = false;

    bool empty() const { return code.empty(); }
};

}  // namespace quorvel::verify
