// A condition solved by the mean-field ODE (verify/ode) instead of runs:
// the observables' continuous levels at the sampling times.
#pragma once

#include <cstdint>
#include <vector>

#include "experiment/observables.h"
#include "verify/model/model.h"

namespace quorvel::experiment {

// levels[point * observables + observable] at `times` (model time).
// Throws Failure as the ODE does: a process it cannot take (at the
// process), a step CVODE cannot make.
std::vector<double> solveCondition(const verify::Model& model, const std::vector<Observable>& observables,
                                   const std::vector<double>& times);

}  // namespace quorvel::experiment
