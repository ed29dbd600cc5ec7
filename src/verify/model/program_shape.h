// The shapes of compiled program that the engines run without the stack
// machine, found once when a program is compiled: a guard that is a chain
// of && over conditions on one variable each ("x > 0 && y + 1 <= 15"), a
// rate "test ? c * f1 * f2 ... : 0.0" whose factors are a variable, a
// constant minus a variable or a number, an update "x + c", and a
// constant. Both engines build their fast tables from these, so that what
// counts as the shape is decided in one place, next to the code it reads.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvel::verify {

struct Program;

// ints[slot] + addend lies in [low, high], or, with notEqual, differs
// from low (== high). The sum is an evaluation error when it leaves 32
// bits (with addend 0 it cannot). An open end is the 32-bit limit, and
// low > high holds for no value: a term the compiler folded to false is
// such a condition on slot 0.
struct Condition {
    std::uint32_t slot = 0;
    std::int32_t addend = 0;
    bool notEqual = false;
    std::int64_t low = 0;
    std::int64_t high = 0;
};

// One factor of a rate's product, converted to double.
struct Factor {
    enum class Kind : std::uint8_t { Variable, Complement, Number };  // ints[slot], constant - ints[slot], value
    Kind kind = Kind::Number;
    std::uint32_t slot = 0;
    std::int32_t constant = 0;  // Complement (the subtraction is overflow checked)
    double value = 0;           // Number
};

enum class ShapeKind : std::uint8_t {
    Other,             // none below
    Constant,          // one number: `integer` (an int or bool program) or `real` (a double one)
    SlotPlusConstant,  // ints[slot] + addend, an int (overflow checked)
    Conjunction,       // a bool: every term of its && chain is one of `conditions`
    GuardedProduct,    // a double: conditions ? coefficient * factors : 0.0
};

struct ProgramShape {
    ShapeKind kind = ShapeKind::Other;
    // Conjunction: every term of the chain, in the order they run (terms
    // folded to true left out); GuardedProduct: those of its test. Of an
    // Other integral program whose top level is an && chain: those of its
    // terms that are conditions, each of which must hold for the program
    // to. A Constant of int or bool lists none (non-zero) or one that
    // never holds (zero), and is all conditions too.
    std::vector<Condition> conditions;
    // Whether `conditions` are the whole of the program as a guard: true
    // for Conjunction and for an integral Constant. A GuardedProduct's are
    // the whole of its test. (The empty program of a missing label is
    // never compiled: it has no shape, and the engines look at empty().)
    bool onlyConditions = false;
    std::int64_t integer = 0;  // Constant
    double real = 0;           // Constant
    std::uint32_t slot = 0;    // SlotPlusConstant
    std::int32_t addend = 0;
    double coefficient = 0;    // GuardedProduct
    std::vector<Factor> factors;
};

// The shape of a compiled program (its code, type and reads set).
ProgramShape findShape(const Program& program);

}  // namespace quorvel::verify
