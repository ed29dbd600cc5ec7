// Runs compiled Programs over a state. One Evaluator per thread: it owns
// the stack the programs use, sized for the model's programs and grown for
// any deeper one.
#pragma once

#include <cstdint>
#include <vector>

#include "verify/model/arithmetic.h"
#include "verify/model/model.h"
#include "verify/model/program.h"
#include "verify/model/state.h"

namespace quorvel::verify {

class Evaluator {
public:
    explicit Evaluator(const Model& model);

    // Integral programs (Int, Bool); throws EvaluationError on overflow or
    // division by zero.
    std::int64_t integer(const Program& p, const std::int32_t* ints, const double* doubles);
    double real(const Program& p, const std::int32_t* ints, const double* doubles);
    // An empty program (a missing guard) holds.
    bool holds(const Program& p, const std::int32_t* ints, const double* doubles) {
        return p.empty() || integer(p, ints, doubles) != 0;
    }

    std::int64_t integer(const Program& p, const State& s) { return integer(p, s.ints.data(), s.doubles.data()); }
    double real(const Program& p, const State& s) { return real(p, s.ints.data(), s.doubles.data()); }
    bool holds(const Program& p, const State& s) { return holds(p, s.ints.data(), s.doubles.data()); }

    // What LoadDeadlock reads: set by the search for the state at hand.
    void setDeadlocked(bool deadlocked) { deadlocked_ = deadlocked; }

private:
    union Value {
        std::int64_t i;
        double d;
    };
    // Leaves the result in stack_[0].
    void run(const Program& p, const std::int32_t* ints, const double* doubles);

    std::vector<Value> stack_;
    bool deadlocked_ = false;
};

}  // namespace quorvel::verify
