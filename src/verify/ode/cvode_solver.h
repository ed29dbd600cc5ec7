// Solving an OdeSystem with SUNDIALS' CVODE: BDF (the mean-field ODEs of
// signalling networks mix fast and slow reactions, so they are stiff),
// Newton iterations on a dense linear solver, the system's own Jacobian
// where it has one, else CVODE's difference quotients.
#pragma once

#include <vector>

#include "verify/ode/ode_system.h"

namespace quorvel::ode {

struct OdeOptions {
    // CVODE's local error test: each step's error estimate in y[i] stays
    // within relativeTolerance · |y[i]| + absoluteTolerance. Levels are
    // O(1) to O(1000), so the absolute part is a millionth of a level.
    double relativeTolerance = 1e-6;
    double absoluteTolerance = 1e-6;
    // Steps allowed between two requested times before the solve fails.
    long maxSteps = 100000;
    // false: difference quotients even where the system has a Jacobian
    // (the benchmark compares right-hand sides so, at equal settings).
    bool analyticJacobian = true;
};

struct OdeStatistics {
    long steps = 0;
    long derivatives = 0;  // evaluations of the right-hand side, those of difference quotients included
    long jacobians = 0;
    long errorTestFailures = 0;
    long convergenceFailures = 0;
};

struct OdeTrajectory {
    // levels[t * size + i]: y[i] at the t-th requested time.
    std::vector<double> levels;
    OdeStatistics statistics;
};

// y at each of `times` (finite, at least 0, in increasing order; equal
// times repeat), starting from `initial` at time 0. Throws Failure
// (Content) with CVODE's own message when a step fails, and (Usage) for
// times out of order.
OdeTrajectory solveOde(const OdeSystem& system, const std::vector<double>& initial, const std::vector<double>& times,
                       const OdeOptions& options);

}  // namespace quorvel::ode
