/*
 * Computes per-observable means, and optionally 5% and 95% quantile bands, of stochastic runs on
 * the requested time grid by handing one condition to the experiment layer. The run count and seed
 * are fixed at construction, so every call uses the same plan.
 */
#include "fit/ssa_simulator.h"

#include "experiment/condition_runs.h"

namespace quorvel::fit {

SimulatedMeans SsaSimulator::simulate(const verify::Model& model, const SimulationRequest& request,
                                      const std::atomic<int>* stop) const {
    const std::size_t observables = request.variables.size(), points = request.times.size();
    SimulatedMeans result;
    result.mean.assign(observables, std::vector<double>(points, 0.0));
    if (request.bands) {
        result.low = result.mean;
        result.high = result.mean;
    }
    // With no time points there is no end time to run until, so the zeroed result is returned as
    // is.
    if (points == 0) return result;
    std::vector<std::uint32_t> slots;
    for (std::uint32_t v : request.variables) slots.push_back(model.variables[v].slot);
    experiment::RunPlan plan;
    plan.until = request.times.back();
    plan.runs = runs_;
    plan.seed = seed_;
    plan.threads = 1;  // the fit runs its starts on the threads
    plan.grid = request.times;
    plan.stop = const_cast<std::atomic<int>*>(stop);
    const experiment::ConditionRuns runs = experiment::runCondition(model, slots, request.levels, plan, "fit");
    // An interrupted condition leaves the means zeroed and only sets the flag.
    if (runs.interrupted) {
        result.interrupted = true;
        return result;
    }
    for (std::size_t o = 0; o < observables; ++o)
        for (std::size_t t = 0; t < points; ++t) {
            const experiment::PointSummary p = runs.statistics.at(o, t);
            result.mean[o][t] = p.mean;
            if (!request.bands) continue;
            result.low[o][t] = p.q05;
            result.high[o][t] = p.q95;
        }
    return result;
}

}  // namespace quorvel::fit
