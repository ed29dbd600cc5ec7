// An experiment's results as the tables and plots read them: per
// condition its name (and, for a scan, the values it was run at), its
// runs' statistics and readouts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "experiment/condition_runs.h"
#include "experiment/exact_condition.h"
#include "experiment/observables.h"
#include "experiment/readouts.h"

namespace quorvel::experiment {

// How the tables show time: model time times `factor`, in `name` ("s",
// "min"); the factor 1 and the name "model time units" keep model time.
struct TimeUnit {
    std::string name = "model time units";
    std::string symbol;  // for column headers and axis labels; empty in model units
    double factor = 1;
};

// A value a scan varied, and the point it had in one condition.
struct ScanValue {
    std::string name;  // "e14.k"
    double value = 0;
    bool logarithmic = false;
};

struct ConditionResult {
    std::string name;
    std::vector<ScanValue> scan;  // empty unless the condition is a scan's point
    ConditionRuns runs;
    std::vector<Readout> readouts;  // one per observable
    // With --simulator ode: the mean-field levels, point after point (one
    // per observable), and no runs.
    std::vector<double> meanField;
    // With --simulator exact: the exact distribution, and no runs.
    std::optional<ExactCondition> exact;
};

// What the tables and plots show of a condition at a sampling point: the
// runs' statistics, the exact distribution's, or the ODE's level as the
// mean (sd 0, no quantiles).
PointSummary summaryAt(const ConditionResult& condition, std::size_t observable, std::size_t point,
                       std::size_t observables);

struct ExperimentResult {
    std::string network;  // the network's name, for titles
    std::vector<Observable> observables;
    // The times the runs were sampled at (model time, increasing): the
    // grid's and the measured data's; `gridPoints` are the grid's among
    // them, which the tables and plots show.
    std::vector<double> times;
    std::vector<std::size_t> gridPoints;
    TimeUnit unit;
    std::vector<std::optional<Threshold>> thresholds;  // per observable
    std::vector<ConditionResult> conditions;
    std::uint64_t seed = 1;
    bool meanField = false;  // --simulator ode: one ODE solution per condition, no runs
    bool exact = false;      // --simulator exact: one exact distribution per condition, no runs
};

}  // namespace quorvel::experiment
