// Integer arithmetic as the model checker's 32-bit ints do it, with the
// faults it aborts on: a result outside 32 bits, a division by zero. Shared
// by the Evaluator and by constant folding, so both compute alike.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quorvel::verify {

// An evaluation fault; the caller adds where and in which state.
class EvaluationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void overflow(std::int64_t value) {
    throw EvaluationError("integer overflow: " + std::to_string(value) + " does not fit in 32 bits");
}

inline std::int64_t fit32(std::int64_t v) {
    if (v < -2147483648LL || v > 2147483647LL) overflow(v);
    return v;
}

inline std::int64_t divide(std::int64_t a, std::int64_t b) {
    if (b == 0) throw EvaluationError("division by zero");
    return fit32(a / b);
}

inline std::int64_t modulo(std::int64_t a, std::int64_t b) {
    if (b == 0) throw EvaluationError("division by zero (in %)");
    return a % b;
}

}  // namespace quorvel::verify
