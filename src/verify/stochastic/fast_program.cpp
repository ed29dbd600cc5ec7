#include "verify/stochastic/fast_program.h"

#include "verify/model/arithmetic.h"

namespace quorvel::stochastic {

using verify::ShapeKind;

FastProgram::FastProgram(const verify::Program& program)
    : program_(program),
      shape_(program.shape),
      conjunction_(!program.empty() && shape_.onlyConditions && program.type != verify::ValueType::Double),
      product_(shape_.kind == ShapeKind::GuardedProduct),
      integral_(program.type != verify::ValueType::Double &&
                (shape_.kind == ShapeKind::SlotPlusConstant || shape_.kind == ShapeKind::Constant)),
      real_(program.type == verify::ValueType::Double && shape_.kind == ShapeKind::Constant) {}

bool FastProgram::conjunction(const std::int32_t* ints) const {
    // Conditions run in order up to the first false one, as && does; one
    // folded to false stops them there too.
    for (const verify::Condition& c : shape_.conditions) {
        std::int64_t value = ints[c.slot];
        if (c.addend != 0) value = verify::fit32(value + c.addend);
        if (c.notEqual ? value == c.low : value < c.low || value > c.high) return false;
    }
    return true;
}

bool FastProgram::holds(verify::Evaluator& evaluator, const verify::State& state) const {
    if (conjunction_) return conjunction(state.ints.data());
    return evaluator.holds(program_, state);
}

double FastProgram::real(verify::Evaluator& evaluator, const verify::State& state) const {
    if (real_) return shape_.real;
    if (!product_) return evaluator.real(program_, state);
    const std::int32_t* ints = state.ints.data();
    if (!conjunction(ints)) return 0.0;
    double product = shape_.coefficient;
    for (const verify::Factor& f : shape_.factors) {
        if (f.kind == verify::Factor::Kind::Number) {
            product *= f.value;
            continue;
        }
        const std::int64_t x = f.kind == verify::Factor::Kind::Complement
                                   ? verify::fit32(std::int64_t{f.constant} - ints[f.slot])
                                   : ints[f.slot];
        product *= static_cast<double>(x);
    }
    return product;
}

std::int64_t FastProgram::integer(verify::Evaluator& evaluator, const verify::State& state) const {
    if (!integral_) return evaluator.integer(program_, state);
    if (shape_.kind == ShapeKind::Constant) return shape_.integer;
    return verify::fit32(std::int64_t{state.ints[shape_.slot]} + shape_.addend);
}

}  // namespace quorvel::stochastic
