// A condition solved exactly instead of by runs (--simulator exact): the
// distribution of each observable's level at the sampling times over the
// model's reachable states, and each threshold's probability, from
// quorvel-verify's exact transient analysis (verify/transient), with its
// state budget and precision.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "experiment/level_statistics.h"
#include "experiment/observables.h"
#include "experiment/readouts.h"
#include "verify/model/model.h"
#include "verify/stochastic/grid_summary.h"

namespace quorvel::experiment {

struct ExactCondition {
    stochastic::GridSummary summary{0, std::vector<double>{}};  // per sampling time and observable
    double error = 0;  // a bound on the distribution's error, in total probability at each time
    // Per observable with a threshold: Pr[<=T](<> level >= L) and a bound
    // on its error.
    std::vector<std::optional<double>> thresholds;
    std::vector<double> thresholdErrors;
    std::size_t states = 0;

    // As LevelStatistics::at, of the distribution (its sd is the
    // distribution's own, not a sample's).
    PointSummary at(std::size_t observable, std::size_t point) const;
};

// `times` and `until` in the condition's model time. Throws Failure
// (Content) as a run of the model would (a rate that cannot be evaluated
// or is negative), and, placed at `where` and naming `condition`, when
// its states outgrow `maxStates` (0: quorvel-verify's budget) or memory, or its chain is too stiff.
ExactCondition solveExactly(const verify::Model& model, const std::vector<Observable>& observables,
                            const std::vector<double>& times, double until,
                            const std::vector<std::optional<Threshold>>& thresholds, std::size_t maxStates,
                            const std::string& condition, const char* where);

}  // namespace quorvel::experiment
