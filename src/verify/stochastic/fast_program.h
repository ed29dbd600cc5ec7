// The shapes of program quorvel's templates give, run without the stack
// machine: a guard that is a conjunction of comparisons of a variable
// (plus a constant) with a constant, a rate "guard ? c * f1 * f2 ... : 0.0"
// whose factors are a variable or a constant minus one, and an assignment
// "x + c". Any other program runs on the Evaluator. Both give the same
// values, bit for bit, and the same evaluation errors, in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "verify/model/evaluator.h"
#include "verify/model/program.h"
#include "verify/model/state.h"

namespace quorvel::stochastic {

class FastProgram {
public:
    explicit FastProgram(const verify::Program& program);

    bool holds(verify::Evaluator& evaluator, const verify::State& state) const;
    double real(verify::Evaluator& evaluator, const verify::State& state) const;
    std::int64_t integer(verify::Evaluator& evaluator, const verify::State& state) const;

    bool specialised() const { return kind_ != Kind::Generic; }
    // The program of a missing label.
    bool empty() const { return empty_; }

    // The recognised shape, for the race tables' flat copies.
    enum class Kind : std::uint8_t { Generic, Conjunction, GuardedProduct, SlotPlusConstant };
    // ints[slot] + addend (overflow checked when not 0) compared with a
    // constant, as the interval [low, high] it must lie in, or != constant.
    struct Atom {
        std::uint32_t slot;
        std::int32_t addend;
        bool notEqual;
        bool never;  // folded to false (of variables no transition changes)
        std::int64_t low;
        std::int64_t high;
    };
    struct Factor {
        enum Mode : std::uint8_t { Variable, Complement, Constant } mode;  // ints[slot], constant - ints[slot], value
        std::uint32_t slot;
        std::int32_t constant;
        double value;
    };

    Kind kind() const { return kind_; }
    const std::vector<Atom>& atoms() const { return atoms_; }  // Conjunction, GuardedProduct
    double coefficient() const { return coefficient_; }        // GuardedProduct
    const std::vector<Factor>& factors() const { return factors_; }
    std::uint32_t slot() const { return slot_; }               // SlotPlusConstant
    std::int32_t addend() const { return addend_; }

private:
    static Atom atom(std::uint32_t slot, std::int32_t addend, verify::Op compare, std::int32_t constant);
    bool conjunction(const std::int32_t* ints) const;

    const verify::Program& program_;
    Kind kind_ = Kind::Generic;
    bool empty_;
    std::vector<Atom> atoms_;
    double coefficient_ = 0;
    std::vector<Factor> factors_;
    std::uint32_t slot_ = 0;    // SlotPlusConstant
    std::int32_t addend_ = 0;
};

}  // namespace quorvel::stochastic
