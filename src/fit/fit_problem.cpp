/*
 * Builds the fit's objective from the measured data, the conditions and the network, and checks
 * every input fault once, before any evaluation. The constructor links each measurement to its
 * condition or conditions. It builds each condition's model once at the nominal values and
 * records, per observable, the compiled variable and the node's levels. It then turns each
 * measurement into a PointRef: a condition, an observable and an index into that condition's
 * sorted, distinct times. `evaluate` rebuilds every condition's model at the given scaled
 * parameters and simulates means at those times. It walks the measurements in the constructor's
 * order to pair each value with its mean, then sums each observable's negative log-likelihood.
 * `curves` simulates the same models on evenly spaced times, and the shared counters are atomics
 * so concurrent evaluations can add to them.
 */
#include "fit/fit_problem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "base/failure.h"
#include "experiment/condition_model.h"
#include "network/name_suggestions.h"
#include "network/numbers.h"
#include "network/value_target.h"
#include "verify/model/placed_text.h"
#include "verify/stochastic/stochastic_query.h"

namespace quorvel::fit {
namespace {

// Marked [[noreturn]] so callers can use it where the function would otherwise need a value or a
// return after the throw.
[[noreturn]] void at(const char* where, const std::string& message) {
    throw Failure(FailureCause::Content, message, where);
}

// The horizon the converter gives the condition's model: its simulate query's.
double modelHorizon(const ConditionModel& model) {
    // Finds the first "simulate" in the query text; without one the horizon is infinite, so this
    // condition adds no limit to the constructor's minimum.
    const std::string& text = model.queryText;
    const std::size_t start = text.find("simulate");
    if (start == std::string::npos) return std::numeric_limits<double>::infinity();
    const std::size_t end = text.find('\n', start);
    // The view runs from "simulate" to the next newline, or to the end of the text, with the
    // newline left out; for "x\nsimulate 50\n" it is "simulate 50".
    const std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
    return stochastic::readSimulate(verify::PlacedText::verbatim(line, line.data()), model.compiled).horizon;
}

// The node's levels as this condition's network has them, which size the
// runs' histograms (a level beyond them is still counted, more slowly).
std::int32_t nodeLevels(const Observable& o, const ConditionModel& model) {
    try {
        // Any Failure from the lookup or from reading the number is swallowed, and the result
        // falls back to 0 levels.
        const ValueTarget target = findValue(ValueName{o.label, ValueField::Levels}, model.document->first_node());
        if (target.value) {
            const Reading reading = readNumber(target.value->value());
            // Accepts only a whole number in [0, 1<<20), that is below 1048576; a fraction, a
            // negative or a larger value gives 0.
            if (reading.whole() && reading.value >= 0 && reading.value < 1 << 20) return static_cast<std::int32_t>(reading.value);
        }
    } catch (const Failure&) {
    }
    return 0;
}

std::uint64_t nanosSince(std::chrono::steady_clock::time_point start) {
    // Elapsed steady-clock nanoseconds, made unsigned to add into the atomic counters.
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
}

// Which observables an option names: "all", a label or a model name.
std::vector<bool> chosen(const std::vector<std::string>& names, const MeasuredData& data, const char* option) {
    // One flag per observable, in the data's order; an empty `names` leaves every flag false.
    std::vector<bool> result(data.observables.size(), false);
    for (const std::string& name : names) {
        bool found = false;
        for (std::size_t o = 0; o < data.observables.size(); ++o)
            if (name == "all" || name == data.observables[o].label || name == data.observables[o].modelName)
                result[o] = found = true;
        // A name that matches nothing is a usage fault, named with its option and followed by
        // suggestions drawn from the labels only.
        if (!found) {
            std::vector<std::string> labels;
            for (const Observable& o : data.observables) labels.push_back(o.label);
            throw Failure(FailureCause::Usage, std::string(option) + " \"" + name +
                                                   "\": the data measure no such observable" + didYouMean(name, labels));
        }
    }
    return result;
}

}  // namespace

FitProblem::FitProblem(FitInputs inputs) : inputs_(std::move(inputs)) {
    const MeasuredData& data = *inputs_.data;
    for (const FitParameter& p : inputs_.parameters)
        if (p.estimate) fitted_.push_back(&p);
    const std::vector<bool> scaled = chosen(inputs_.scaled, data, "--scale");
    const std::vector<bool> offset = chosen(inputs_.offset, data, "--offset");
    // Per observable, whether its fit gets a scaling factor and an offset.
    for (std::size_t o = 0; o < data.observables.size(); ++o) forms_.push_back({scaled[o], offset[o]});

    // The conditions the data name, in the order first named; a wide
    // table's data hold for every condition defined.
    std::vector<std::string> ids;
    for (const Condition& c : inputs_.conditions) ids.push_back(c.id);
    auto find = [&](const std::string& id) -> const Condition* {
        for (const Condition& c : inputs_.conditions)
            if (c.id == id) return &c;
        return nullptr;
    };
    // Static, so the address kept in conditions_ stays valid for as long as the problem exists.
    static const Condition reference = referenceCondition();
    // Returns the condition's index in used_ and conditions_, appending it on first use, so both
    // stay parallel and in first-named order; a defined condition with the reference id is found
    // before the built-in one.
    auto define = [&](const std::string& id, const char* where) -> std::size_t {
        for (std::size_t i = 0; i < used_.size(); ++i)
            if (used_[i] == id) return i;
        const Condition* c = find(id);
        if (!c && id == referenceConditionId) c = &reference;
        if (!c) {
            std::vector<std::string> known = ids;
            known.push_back(referenceConditionId);
            at(where, "the data name the condition \"" + id + "\", which no condition defines" + didYouMean(id, known));
        }
        used_.push_back(id);
        conditions_.push_back(ConditionData{c, {}, {}, {}});
        return used_.size() - 1;
    };
    // Sd given for some of an observable's measurements only would mix a
    // known and a fitted noise in one observable.
    std::vector<int> hasSd(data.observables.size(), -1);
    // hasSd holds -1 while an observable has no measurement yet, then 0 or 1; the first
    // measurement sets it, and every later one must agree.
    for (const Measurement& m : data.measurements) {
        const int has = m.sd.has_value();
        if (hasSd[m.observable] >= 0 && hasSd[m.observable] != has)
            at(m.where, "the observable " + data.observables[m.observable].label +
                            " has a standard deviation for some measurements and not for others; give all or none");
        hasSd[m.observable] = has;
        // !(sd > 0) also refuses a negative or NaN sd.
        if (m.sd && !(*m.sd > 0)) at(m.where, "a standard deviation of 0 gives this measurement infinite weight");
    }
    std::vector<std::vector<std::size_t>> owners;  // per measurement, its conditions
    // An explicit condition gives one owner; a row without one gives the reference condition when
    // none is defined, and otherwise every defined condition, in definition order.
    for (const Measurement& m : data.measurements) {
        std::vector<std::size_t> of;
        if (!m.condition.empty()) {
            of.push_back(define(m.condition, m.where));
        } else if (inputs_.conditions.empty()) {
            of.push_back(define(referenceConditionId, m.where));
        } else {
            for (const Condition& c : inputs_.conditions) of.push_back(define(c.id, m.where));
        }
        owners.push_back(of);
    }
    // Checked after the loops, so an empty data set fails here, placed at the data source's start.
    if (data.measurements.empty()) throw Failure(FailureCause::Content, "the data hold no measurement", inputs_.dataSource->data());

    // Every condition's model at the nominal values: the network's and
    // the conditions' faults come out now.
    const std::vector<ValueChange> nominal = changesAt(nominalScaled());
    horizon_ = std::numeric_limits<double>::infinity();
    for (ConditionData& c : conditions_) {
        std::vector<ValueChange> changes = nominal;
        // The condition's own changes come after the parameters' nominal ones.
        changes.insert(changes.end(), c.condition->changes.begin(), c.condition->changes.end());
        ConditionModel model(inputs_.networkPath);
        try {
            buildConditionModel(model, inputs_.bytes, changes, inputs_.templates);
        } catch (const Failure& e) {
            // Keeps the cause and prefixes the condition's id to the message.
            throw Failure(e.cause(), "condition \"" + c.condition->id + "\": " + e.what());
        }
        // The problem's horizon is the smallest over all used conditions.
        horizon_ = std::min(horizon_, modelHorizon(model));
        for (const Observable& o : data.observables) {
            const int v = model.compiled.find(o.modelName);
            if (v < 0) throw Failure(FailureCause::Content, "the model has no reactant " + o.modelName + " for " + o.label);
            // Variables and levels are kept per observable in the data's order, the order
            // SimulationRequest receives them in.
            c.variables.push_back(static_cast<std::uint32_t>(v));
            c.levels.push_back(nodeLevels(o, model));
        }
    }
    for (std::size_t i = 0; i < data.measurements.size(); ++i) {
        const Measurement& m = data.measurements[i];
        // Checked against the smallest horizon, so a time is refused even when its own condition's
        // model runs longer.
        if (m.time > horizon_)
            at(m.where, "the time " + shortestText(m.time) + " is beyond the model's horizon " + shortestText(horizon_));
        for (std::size_t c : owners[i]) conditions_[c].times.push_back(m.time);
    }
    for (ConditionData& c : conditions_) {
        // Sorting and removing duplicates lets measurements at one time share one simulated
        // column; times {5, 1, 5} become {1, 5}.
        std::sort(c.times.begin(), c.times.end());
        c.times.erase(std::unique(c.times.begin(), c.times.end()), c.times.end());
    }
    for (std::size_t i = 0; i < data.measurements.size(); ++i) {
        const Measurement& m = data.measurements[i];
        for (std::size_t c : owners[i]) {
            const auto& times = conditions_[c].times;
            // m.time is always in the list, so lower_bound gives its exact index; 5 in {1, 5}
            // gives t = 1.
            const auto t = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), m.time) - times.begin());
            // Pushed in measurement order, then in owner order; evaluate walks points_ with k in
            // that same order.
            points_.push_back(PointRef{c, m.observable, t});
        }
    }
}

std::vector<double> FitProblem::lowerScaled() const {
    std::vector<double> v;
    for (const FitParameter* p : fitted_) v.push_back(p->toScale(p->lower));
    return v;
}
std::vector<double> FitProblem::upperScaled() const {
    std::vector<double> v;
    for (const FitParameter* p : fitted_) v.push_back(p->toScale(p->upper));
    return v;
}
std::vector<double> FitProblem::nominalScaled() const {
    std::vector<double> v;
    for (const FitParameter* p : fitted_) v.push_back(p->toScale(p->nominal));
    return v;
}

// One change per parameter in declaration order; fitted ones take the scaled values in fitted_
// order, and fixed ones stay at nominal.
std::vector<ValueChange> FitProblem::changesAt(const std::vector<double>& scaled) const {
    std::vector<ValueChange> changes;
    std::size_t next = 0;
    for (const FitParameter& p : inputs_.parameters)
        changes.push_back(valueChange(p.name, p.estimate ? p.fromScale(scaled.at(next++)) : p.nominal));
    return changes;
}

Evaluation FitProblem::evaluate(const std::vector<double>& scaled, const std::atomic<int>* stop) const {
    // Counted before anything can fail, so failed and interrupted evaluations count too.
    counts_.evaluations.fetch_add(1, std::memory_order_relaxed);
    Evaluation result;
    const MeasuredData& data = *inputs_.data;
    // Indexed as means[condition][observable][time index].
    std::vector<std::vector<std::vector<double>>> means(conditions_.size());
    try {
        const std::vector<ValueChange> parameters = changesAt(scaled);
        for (std::size_t c = 0; c < conditions_.size(); ++c) {
            const ConditionData& cd = conditions_[c];
            auto start = std::chrono::steady_clock::now();
            std::vector<ValueChange> changes = parameters;
            changes.insert(changes.end(), cd.condition->changes.begin(), cd.condition->changes.end());
            ConditionModel model(inputs_.networkPath);
            buildConditionModel(model, inputs_.bytes, changes, inputs_.templates);
            // Conversion and simulation times are kept apart; relaxed order suffices because the
            // counters are only tallies.
            counts_.conversionNanos.fetch_add(nanosSince(start), std::memory_order_relaxed);
            start = std::chrono::steady_clock::now();
            SimulatedMeans simulated =
                inputs_.simulator->simulate(model.compiled, SimulationRequest{cd.variables, cd.levels, cd.times, false}, stop);
            counts_.simulatorNanos.fetch_add(nanosSince(start), std::memory_order_relaxed);
            // An interruption stops at once: the value becomes +inf, no note is set, and later
            // conditions are not simulated.
            if (simulated.interrupted) {
                result.interrupted = true;
                result.value = std::numeric_limits<double>::infinity();
                return result;
            }
            means[c] = std::move(simulated.mean);
        }
    } catch (const Failure& e) {
        counts_.failures.fetch_add(1, std::memory_order_relaxed);
        result.value = std::numeric_limits<double>::infinity();
        result.note = e.what();
        return result;
    }
    std::vector<std::vector<ObservablePoint>> points(data.observables.size());
    for (std::size_t i = 0, k = 0; i < data.measurements.size(); ++i) {
        const Measurement& m = data.measurements[i];
        // A wide table's row counts once per condition it holds for.
        const std::size_t copies = m.condition.empty() && !inputs_.conditions.empty() ? inputs_.conditions.size() : 1;
        for (std::size_t n = 0; n < copies; ++n, ++k) {
            const PointRef& ref = points_[k];
            points[ref.observable].push_back(ObservablePoint{m.value, means[ref.condition][ref.observable][ref.time], m.sd});
        }
    }
    for (std::size_t o = 0; o < points.size(); ++o) {
        // Each observable is fitted on its own with its form, and the total is the sum of their
        // nll values.
        result.observables.push_back(fitObservable(points[o], forms_[o]));
        result.value += result.observables.back().nll;
    }
    // A NaN or infinite sum is reported as +inf with a note.
    if (!std::isfinite(result.value)) {
        result.note = "the likelihood is not a finite number";
        result.value = std::numeric_limits<double>::infinity();
    }
    return result;
}

std::vector<ConditionCurve> FitProblem::curves(const std::vector<double>& scaled, std::size_t points,
                                               const std::atomic<int>* stop) const {
    std::vector<ConditionCurve> result;
    const std::vector<ValueChange> parameters = changesAt(scaled);
    for (const ConditionData& cd : conditions_) {
        ConditionCurve curve;
        curve.condition = cd.condition->id;
        // Times run evenly from 0 to the condition's last data time; 10 with 5 points gives 0,
        // 2.5, 5, 7.5, 10. One point gives only the end, and a condition without times ends at 0.
        const double end = cd.times.empty() ? 0 : cd.times.back();
        for (std::size_t i = 0; i < points; ++i)
            curve.times.push_back(points > 1 ? end * static_cast<double>(i) / static_cast<double>(points - 1) : end);
        std::vector<ValueChange> changes = parameters;
        changes.insert(changes.end(), cd.condition->changes.begin(), cd.condition->changes.end());
        ConditionModel model(inputs_.networkPath);
        buildConditionModel(model, inputs_.bytes, changes, inputs_.templates);
        // The true flag asks for the bands the plot draws; unlike evaluate, a Failure here
        // propagates and interruption is not checked.
        curve.means = inputs_.simulator->simulate(model.compiled, SimulationRequest{cd.variables, cd.levels, curve.times, true}, stop);
        result.push_back(std::move(curve));
    }
    return result;
}

}  // namespace quorvel::fit
