// A program run in the shape the compiler found for it (program_shape.h)
// where it has one: a guard that is a chain of conditions, a rate
// "test ? c * f1 * f2 ... : 0.0", an assignment "x + c", a constant. Any
// other program runs on the Evaluator. Both give the same values, bit for
// bit, and the same evaluation errors, in the same order.
#pragma once

#include <cstdint>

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

    // Whether it runs without the Evaluator.
    bool specialised() const { return conjunction_ || product_ || integral_ || real_; }
    // The program of a missing label.
    bool empty() const { return program_.empty(); }

private:
    bool conjunction(const std::int32_t* ints) const;

    const verify::Program& program_;
    const verify::ProgramShape& shape_;
    bool conjunction_;  // holds() from the conditions alone
    bool product_;      // real() from the conditions and factors
    bool integral_;     // integer() from the slot and addend, or the constant
    bool real_;         // real() is the constant
};

}  // namespace quorvel::stochastic
