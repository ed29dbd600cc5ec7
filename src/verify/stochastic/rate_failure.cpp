/*
 * Turns a bad rate into a content Failure that names the process, describes the state `ints` and
 * points at the rate's place in the model text. Each function looks up the process and location by
 * index, so both indices must be in range. rateEvaluationFailure and illFormedFailure always
 * throw; checkedRate throws only for a rate it refuses.
 */
#include "verify/stochastic/rate_failure.h"

#include <cmath>

#include "base/failure.h"
#include "verify/model/state_text.h"
#include "verify/stochastic/number_text.h"

namespace quorvel::stochastic {

void rateEvaluationFailure(const verify::Model& model, std::uint32_t process, std::uint32_t location,
                           const std::string& error, const std::int32_t* ints) {
    const verify::Process& p = model.processes[process];
    throw Failure(FailureCause::Content,
                  error + " in the rate of " + verify::processTitle(p) + " in the state " + verify::describeState(model, ints),
                  p.locations[location].rate.where);
}

double checkedRate(const verify::Model& model, std::uint32_t process, std::uint32_t location, double rate,
                   const std::int32_t* ints) {
    // NaN compares false with 0, so a NaN rate reaches the throw, as do -1 and +infinity; 0 and
    // any finite positive rate pass unchanged.
    if (rate >= 0 && !std::isinf(rate)) return rate;
    const verify::Process& p = model.processes[process];
    throw Failure(FailureCause::Content,
                  "the rate of " + verify::processTitle(p) + " is " + numberText(rate) +
                      " (it must be a finite number >= 0) in the state " + verify::describeState(model, ints),
                  p.locations[location].rate.where);
}

void illFormedFailure(const verify::Model& model, std::uint32_t process, std::uint32_t location, double rate,
                      const std::int32_t* ints) {
    const verify::Process& p = model.processes[process];
    const verify::Location& l = p.locations[location];
    throw Failure(FailureCause::Content,
                  "the model is ill-formed for stochastic runs: " + verify::processTitle(p) + " has the rate " + numberText(rate) +
                      " in its location " + l.name + " but none of its transitions is enabled, in the state " +
                      verify::describeState(model, ints),
                  l.rate.where ? l.rate.where : l.where);
}

}  // namespace quorvel::stochastic
