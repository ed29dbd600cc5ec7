// What is wrong with a rate, said once for every engine that uses the
// rates: the runs, and the exact transient analysis, which must fail on
// the same models with the same words.
#pragma once

#include <cstdint>
#include <string>

#include "verify/model/model.h"

namespace quorvel::stochastic {

// The rate of `process` could not be evaluated in the state `ints`.
[[noreturn]] void rateEvaluationFailure(const verify::Model& model, std::uint32_t process, std::uint32_t location,
                                        const std::string& error, const std::int32_t* ints);

// `rate` unless it is negative, infinite or not a number: then throws.
double checkedRate(const verify::Model& model, std::uint32_t process, std::uint32_t location, double rate,
                   const std::int32_t* ints);

// The process has a positive rate and no enabled transition.
[[noreturn]] void illFormedFailure(const verify::Model& model, std::uint32_t process, std::uint32_t location,
                                   double rate, const std::int32_t* ints);

}  // namespace quorvel::stochastic
