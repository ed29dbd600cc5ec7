/*
 * Serves the mean-field ODE solution as the simulated means, one row per requested observable at
 * the requested times.
 */
#include "fit/ode_simulator.h"

#include "base/failure.h"
#include "verify/ode/mean_field_solution.h"

namespace quorvel::fit {

SimulatedMeans OdeSimulator::simulate(const verify::Model& model, const SimulationRequest& request,
                                      const std::atomic<int>*) const {
    SimulatedMeans result;
    const std::size_t points = request.times.size();
    // Without times, each observable gets an empty row and the solver is not called.
    result.mean.assign(request.variables.size(), std::vector<double>(points, 0.0));
    if (points > 0) {
        // The stop flag is not used: the solve always runs to its end.
        const ode::OdeSolution solution = ode::solveMeanField(model, request.times, ode::OdeOptions{});
        for (std::size_t o = 0; o < request.variables.size(); ++o) {
            // The last column matching the variable is used; no match is a Failure naming the
            // variable.
            std::size_t column = solution.variables.size();
            for (std::size_t c = 0; c < solution.variables.size(); ++c)
                if (solution.variables[c] == request.variables[o]) column = c;
            if (column == solution.variables.size())
                throw Failure(FailureCause::Content, "the ODE has no level for " + model.variables[request.variables[o]].name);
            for (std::size_t t = 0; t < points; ++t) result.mean[o][t] = solution.level(t, column);
        }
    }
    if (request.bands) {
        // The ODE has no spread, so both band edges are the mean itself.
        result.low = result.mean;
        result.high = result.mean;
    }
    return result;
}

}  // namespace quorvel::fit
