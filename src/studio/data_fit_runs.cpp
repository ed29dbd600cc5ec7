/*
 * Fits a measurements table against the mean of stochastic runs of the network and of each
 * condition from the page, and writes the fits as JSON. The table's observables are first narrowed
 * to those the model knows. Conditions are then kept only when their model still has all of them,
 * and measurements are grouped into series keyed by observable and condition index. The runs go
 * through quorvel-experiment's runCondition with one shared plan, and fitData compares their means
 * with the series at the measured times.
 */
#include "studio/data_fit_runs.h"

#include <algorithm>
#include <memory>

#include "base/failure.h"
#include "experiment/condition_model.h"
#include "experiment/condition_runs.h"
#include "experiment/data_fit.h"
#include "experiment/measured_data.h"
#include "experiment/observables.h"
#include "studio/json_text.h"

namespace quorvel::studio {
namespace {

bool hasAll(const verify::Model& model, const std::vector<experiment::Observable>& observables) {
    for (const experiment::Observable& o : observables)
        if (model.find(o.modelName) < 0) return false;
    return true;
}

}  // namespace

std::string dataFitJson(const OpenedNetwork& opened, const std::vector<Condition>& conditions, const Source& table,
                        const BandRequest& request, const std::string& templates, std::atomic<int>& stop) {
    const MeasuredData data = readMeasuredData(table, opened.condition->document->first_node());
    const std::vector<experiment::Observable> all = experiment::readObservables(opened.condition->graph, *opened.model());
    // The observables measured that the model has, and where each of the
    // table's stands among them.
    std::vector<experiment::Observable> observables;
    // index[k] is the place of the table's k-th observable in observables, or -1 when the model
    // has no reactant of that name; two table entries with the same model name share one place.
    std::vector<std::ptrdiff_t> index;
    for (const Observable& o : data.observables) {
        auto known = std::find_if(all.begin(), all.end(), [&](const experiment::Observable& x) { return x.modelName == o.modelName; });
        auto taken = std::find_if(observables.begin(), observables.end(),
                                  [&](const experiment::Observable& x) { return x.modelName == o.modelName; });
        if (known == all.end()) index.push_back(-1);
        else if (taken != observables.end()) index.push_back(taken - observables.begin());
        else {
            index.push_back(static_cast<std::ptrdiff_t>(observables.size()));
            observables.push_back(*known);
        }
    }

    // The network shown, then each condition whose model keeps every observable.
    std::vector<std::string> names{referenceConditionId};
    std::vector<std::unique_ptr<ConditionModel>> models;
    for (const Condition& c : conditions) {
        std::vector<ValueChange> changes = opened.changes;
        changes.insert(changes.end(), c.changes.begin(), c.changes.end());
        auto model = std::make_unique<ConditionModel>(opened.file->name);
        buildConditionModel(*model, opened.file->bytes, changes, templates);
        // A condition whose model lost an observable is not run, and its measurements are dropped
        // below because its id never enters names.
        if (!hasAll(model->compiled, observables)) continue;
        names.push_back(c.id);
        models.push_back(std::move(model));
    }

    std::vector<experiment::MeasuredSeries> series;
    for (const Measurement& m : data.measurements) {
        // Measurements of an observable the model lacks are skipped.
        if (index[m.observable] < 0) continue;
        experiment::MeasuredSeries key;
        key.observable = static_cast<std::size_t>(index[m.observable]);
        // A measurement with no condition belongs to every condition that is run.
        if (m.condition.empty()) {
            key.everyCondition = true;
        } else {
            const auto at = std::find(names.begin(), names.end(), m.condition);
            if (at == names.end()) continue;
            key.condition = static_cast<std::size_t>(at - names.begin());
        }
        // Measurements that share the observable, the condition and the every-condition flag are
        // gathered into one series, keeping the table's order.
        auto s = std::find_if(series.begin(), series.end(), [&](const experiment::MeasuredSeries& x) {
            return x.observable == key.observable && x.condition == key.condition && x.everyCondition == key.everyCondition;
        });
        if (s == series.end()) s = series.insert(series.end(), key);
        // A missing standard deviation is stored as 0.
        s->points.push_back({m.time, m.value, m.sd.value_or(0)});
    }
    // With nothing left to fit, the answer is an empty list and no runs are made.
    if (series.empty()) return "[]";

    experiment::ExperimentResult result;
    result.observables = observables;
    experiment::RunPlan plan;
    plan.until = request.horizon;
    plan.runs = request.runs;
    plan.seed = request.seed;
    plan.threads = request.threads;
    plan.stop = &stop;
    // Only the measured times count here; the grid's two ends come along.
    plan.grid = experiment::samplingTimes(experiment::timeGrid(plan.until, 2), series, result.gridPoints);
    result.times = plan.grid;
    std::vector<std::int32_t> levels;
    // levels lines up with observables, one entry for each kept observable.
    for (const experiment::Observable& o : observables) levels.push_back(o.levels);
    for (std::size_t c = 0; c < names.size(); ++c) {
        // Every condition, the network included, runs with the same plan, so run i draws the same
        // stream in each of them.
        const verify::Model& model = c == 0 ? *opened.model() : models[c - 1]->compiled;
        result.conditions.push_back(experiment::ConditionResult{
            names[c], {}, experiment::runCondition(model, experiment::observableSlots(observables, model), levels, plan, names[c]),
            {}, {}, {}});
        // A stopped run ends the fit at once with an empty string, which the caller can tell apart
        // from the "[]" returned when there is nothing to fit.
        if (result.conditions.back().runs.interrupted) return std::string();
    }

    std::string out = "[";
    bool first = true;
    // Each fit's condition and observable are indices into names and observables.
    for (const experiment::DataFit& f : experiment::fitData(result, result.times, series)) {
        if (!first) out += ',';
        first = false;
        out += "{\"condition\":" + jsonString(names[f.condition]) + ",\"observable\":" +
               jsonString(observables[f.observable].label) + ",\"points\":" + std::to_string(f.points) + ",\"sumSquares\":";
        appendJsonNumber(out, f.sumSquares);
        out += ",\"chiSquare\":";
        if (f.chiSquare) appendJsonNumber(out, *f.chiSquare);
        else out += "null";
        out += '}';
    }
    return out + "]";
}

}  // namespace quorvel::studio
