/*
 * Adapts the exact solver to the fit's simulator interface. It names each requested variable as an
 * observable and solves once over the request's times. It then copies each point's mean into the
 * result, and with bands also its 5% and 95% quantiles.
 */
#include "fit/exact_simulator.h"

#include <optional>

#include "experiment/exact_condition.h"

namespace quorvel::fit {

SimulatedMeans ExactSimulator::simulate(const verify::Model& model, const SimulationRequest& request,
                                        const std::atomic<int>*) const {
    const std::size_t observables = request.variables.size(), points = request.times.size();
    SimulatedMeans result;
    result.mean.assign(observables, std::vector<double>(points, 0.0));
    if (request.bands) {
        result.low = result.mean;
        result.high = result.mean;
    }
    // Returns the zero-filled shape before solveExactly, whose end time is times.back() and so
    // needs at least one point.
    if (points == 0) return result;
    std::vector<experiment::Observable> named;
    for (std::size_t o = 0; o < observables; ++o) {
        const std::string& variable = model.variables[request.variables[o]].name;
        named.push_back(experiment::Observable{variable, variable, request.levels[o]});
    }
    // One empty threshold per observable, so none is applied.
    const std::vector<std::optional<experiment::Threshold>> none(observables);
    const experiment::ExactCondition exact =
        experiment::solveExactly(model, named, request.times, request.times.back(), none, 0, "being fitted", nullptr);
    for (std::size_t o = 0; o < observables; ++o)
        for (std::size_t t = 0; t < points; ++t) {
            const experiment::PointSummary p = exact.at(o, t);
            result.mean[o][t] = p.mean;
            if (!request.bands) continue;
            result.low[o][t] = p.q05;
            result.high[o][t] = p.q95;
        }
    return result;
}

}  // namespace quorvel::fit
