/*
 * Picks a condition's summary at one point: the exact distribution, the run statistics, or the ODE
 * level.
 */
#include "experiment/experiment_result.h"

namespace quorvel::experiment {

PointSummary summaryAt(const ConditionResult& condition, std::size_t observable, std::size_t point,
                       std::size_t observables) {
    if (condition.exact) return condition.exact->at(observable, point);
    if (condition.meanField.empty()) return condition.runs.statistics.at(observable, point);
    // Levels are point-major: with 3 observables, point 2's observable 1 sits at index 7.
    const double level = condition.meanField[point * observables + observable];
    return PointSummary{level, 0, 0, 0, 0, 0, 0, false};
}

}  // namespace quorvel::experiment
