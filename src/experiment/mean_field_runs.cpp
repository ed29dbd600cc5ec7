/*
 * Solves a condition's model with the mean-field ODE at the given times, then picks out each
 * observable's column of levels, laid out point after point.
 */
#include "experiment/mean_field_runs.h"

#include "base/failure.h"
#include "verify/ode/mean_field_solution.h"

namespace quorvel::experiment {

std::vector<double> solveCondition(const verify::Model& model, const std::vector<Observable>& observables,
                                   const std::vector<double>& times) {
    const ode::OdeSolution solution = ode::solveMeanField(model, times, ode::OdeOptions{});
    std::vector<int> columns;
    for (const Observable& o : observables) {
        // A negative column means the solution has no level for that model name. The error names
        // both the model name and the node's label.
        const int column = solution.column(o.modelName);
        if (column < 0) throw Failure(FailureCause::Content, "the ODE has no level of " + o.modelName + " for the node " + o.label);
        columns.push_back(column);
    }
    std::vector<double> levels(times.size() * observables.size());
    for (std::size_t t = 0; t < times.size(); ++t)
        for (std::size_t o = 0; o < observables.size(); ++o)
            levels[t * observables.size() + o] = solution.level(t, static_cast<std::size_t>(columns[o]));
    return levels;
}

}  // namespace quorvel::experiment
