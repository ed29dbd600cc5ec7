// The objective of a fit: the negative log-likelihood of the measurements
// under Gaussian noise, summed over conditions, observables and times,
// against the simulated mean of each condition's model at the parameters.
// Everything the user can get wrong is found when the problem is made,
// before the first evaluation.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "experiment/conditions.h"
#include "experiment/measured_data.h"
#include "fit/mean_simulator.h"
#include "fit/observable_fit.h"
#include "fit/parameter_table.h"

namespace quorvel::fit {

struct FitInputs {
    std::string networkPath;   // for messages and the models' names
    std::string bytes;         // the network in the converter's dialect
    std::string templates;
    std::vector<FitParameter> parameters;  // fitted and fixed
    std::vector<Condition> conditions;     // defined ones; `reference` is always defined
    const MeasuredData* data = nullptr;
    const Source* dataSource = nullptr;    // where the data's places point
    std::vector<std::string> scaled;       // observables with a scaling factor ("all": every one)
    std::vector<std::string> offset;       // ... with an offset
    const MeanSimulator* simulator = nullptr;
};

struct Evaluation {
    double value = 0;            // +inf when the point could not be evaluated
    std::string note;            // why not
    bool interrupted = false;
    std::vector<ObservableFit> observables;  // per MeasuredData observable
};

// One condition's simulated curve for the fit plot, on the model scale.
struct ConditionCurve {
    std::string condition;
    std::vector<double> times;
    SimulatedMeans means;  // with bands
};

struct EvaluationCounts {
    std::atomic<std::uint64_t> evaluations{0};
    std::atomic<std::uint64_t> failures{0};
    std::atomic<std::uint64_t> simulatorNanos{0};
    std::atomic<std::uint64_t> conversionNanos{0};
};

class FitProblem {
public:
    // Builds each condition's model at the nominal values, so that every
    // fault of the inputs is told here. Throws Failure placed in the data
    // (a condition that is not defined, a time beyond the horizon, sd of 0,
    // an observable with sd for some measurements only) or in the network.
    explicit FitProblem(FitInputs inputs);

    const std::vector<const FitParameter*>& fitted() const { return fitted_; }
    std::vector<double> lowerScaled() const;
    std::vector<double> upperScaled() const;
    std::vector<double> nominalScaled() const;
    const std::vector<std::string>& conditionIds() const { return used_; }
    double horizon() const { return horizon_; }
    const FitInputs& inputs() const { return inputs_; }
    std::vector<ObservableForm> forms() const { return forms_; }

    // Thread-safe. Never throws for a point the model cannot run: that
    // gives +inf and a note.
    Evaluation evaluate(const std::vector<double>& scaled, const std::atomic<int>* stop) const;

    // The changes that give every parameter its value at `scaled` (fitted)
    // or its nominal value (fixed).
    std::vector<ValueChange> changesAt(const std::vector<double>& scaled) const;

    // Each used condition's mean and band on `points` times over the data's span.
    std::vector<ConditionCurve> curves(const std::vector<double>& scaled, std::size_t points,
                                       const std::atomic<int>* stop) const;

    EvaluationCounts& counts() const { return counts_; }

private:
    struct ConditionData {
        const Condition* condition;
        std::vector<double> times;                 // distinct, ascending
        std::vector<std::uint32_t> variables;      // per observable of the data
        std::vector<std::int32_t> levels;          // their nodes' levels in this condition
    };
    struct PointRef {
        std::size_t condition, observable, time;   // time into ConditionData::times
    };

    FitInputs inputs_;
    std::vector<const FitParameter*> fitted_;
    std::vector<std::string> used_;
    std::vector<ConditionData> conditions_;
    std::vector<PointRef> points_;                 // per measurement
    std::vector<ObservableForm> forms_;
    double horizon_ = 0;
    mutable EvaluationCounts counts_;
};

}  // namespace quorvel::fit
