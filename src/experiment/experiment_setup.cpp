/*
 * Loads the network and builds every condition an experiment runs. prepareExperiment reads the
 * file, turns --set into changes common to all conditions, and adds the reference, then
 * --condition, condition tables and scan points. It then builds the models in parallel, settles
 * the time unit, chooses observables and thresholds, reads measured data and drops the models.
 * Setup owns every loaded source, so sourceOf and placeInFile can map an error's position back to
 * its file. atArgument attaches an option's index to errors raised while reading that option.
 */
#include "experiment/experiment_setup.h"

#include <algorithm>

#include "base/failure.h"
#include "base/parallel_each.h"
#include "convert/query_writer.h"
#include "experiment/measured_data.h"
#include "experiment/observables.h"
#include "experiment/scan.h"
#include "experiment/template_folder.h"
#include "network/name_suggestions.h"
#include "network/time_unit.h"
#include "verify/stochastic/run_options.h"

namespace quorvel {
namespace {

// What an option's text or name got wrong, at its argument; a failure
// placed in a file stays the file's.
template <class F>
auto atArgument(const NamedArgument& a, F f) -> decltype(f()) {
    try {
        return f();
    } catch (const Failure& e) {
        // A failure that already has a place, or whose cause is neither Usage nor Content (a file
        // that cannot be opened, say), is rethrown unchanged. Only placeless text errors become
        // the option's ArgumentError.
        if (e.where() || (e.cause() != FailureCause::Usage && e.cause() != FailureCause::Content)) throw;
        throw ArgumentError(a.index, e.what());
    }
}

void addCondition(Setup& setup, const std::vector<ValueChange>& common, Condition condition,
                  std::vector<experiment::ScanValue> scan, int index) {
    // A name already taken by an added condition, the reference included, is refused at this
    // condition's option index.
    for (const PlannedCondition& c : setup.conditions)
        if (c.name == condition.id) throw ArgumentError(index, "the condition " + condition.id + " is given twice");
    PlannedCondition planned;
    planned.name = condition.id;
    planned.scan = std::move(scan);
    // The common --set changes come first in the list, followed by the condition's own.
    planned.changes = common;
    planned.changes.insert(planned.changes.end(), condition.changes.begin(), condition.changes.end());
    setup.conditions.push_back(std::move(planned));
}

Source& loadTable(Setup& setup, const NamedArgument& a) {
    // Each Source is held by a unique_ptr, so its address stays fixed as tables grows. The
    // returned reference and any positions inside the source therefore stay valid, which sourceOf
    // depends on.
    setup.tables.push_back(std::make_unique<Source>(a.name));
    setup.tables.back()->load();
    return *setup.tables.back();
}

void chooseObservables(const ExperimentArguments& a, Setup& setup, const Node* top) {
    const PlannedCondition& reference = setup.conditions.front();
    // Observables come from the reference. Other conditions only raise the levels of nodes the
    // reference has, and a node found only in another condition is not added.
    std::vector<experiment::Observable> all =
        experiment::readObservables(reference.model->graph, reference.model->compiled);
    // The plots' range: the most levels any condition gives a node.
    for (const PlannedCondition& c : setup.conditions) {
        for (const experiment::Observable& o : experiment::readObservables(c.model->graph, c.model->compiled))
            for (experiment::Observable& mine : all)
                if (mine.modelName == o.modelName) mine.levels = std::max(mine.levels, o.levels);
    }
    // Without --observe, every node is reported in the reference's order. With it, only the named
    // nodes are reported, in the order given, and a node named twice is refused.
    if (a.observe.empty()) setup.observables = all;
    for (const NamedArgument& n : a.observe) {
        const std::size_t o = atArgument(n, [&] { return experiment::findObservable(all, n.name, "--observe", top); });
        for (const experiment::Observable& chosen : setup.observables)
            if (chosen.modelName == all[o].modelName) throw ArgumentError(n.index, "--observe names " + all[o].label + " twice");
        setup.observables.push_back(all[o]);
    }
    if (setup.observables.empty())
        throw Failure(FailureCause::Content, "the network has no node whose level could be reported");
    // thresholds is index-aligned with setup.observables. --threshold is looked up among the
    // chosen observables only.
    setup.thresholds.assign(setup.observables.size(), std::nullopt);
    for (const NamedArgument& t : a.thresholds) {
        const std::size_t o =
            atArgument(t, [&] { return experiment::findObservable(setup.observables, t.name, "--threshold", top); });
        if (setup.thresholds[o])
            throw ArgumentError(t.index, "--threshold: " + setup.observables[o].label + " has a threshold already");
        setup.thresholds[o] = experiment::Threshold{o, t.level};
    }
}

// The measurements as series per condition and observable, in the
// reference's model time.
void readData(const ExperimentArguments& a, Setup& setup, const Node* top) {
    // names is index-aligned with setup.conditions, so a found position is the condition's index.
    std::vector<std::string> names;
    for (const PlannedCondition& c : setup.conditions) names.push_back(c.name);
    for (const NamedArgument& d : a.data) {
        const Source& table = loadTable(setup, d);
        const MeasuredData data = readMeasuredData(table, top);
        std::vector<std::size_t> observable;
        for (const Observable& o : data.observables) {
            const auto at = std::find_if(setup.observables.begin(), setup.observables.end(),
                                         [&](const experiment::Observable& x) { return x.modelName == o.modelName; });
            if (at == setup.observables.end())
                throw ArgumentError(d.index, "--data " + d.name + ": " + o.label + " is not among the nodes reported (--observe)");
            // The data table's own observable numbering is mapped to positions in
            // setup.observables.
            observable.push_back(static_cast<std::size_t>(at - setup.observables.begin()));
        }
        for (const Measurement& m : data.measurements) {
            experiment::MeasuredSeries key;
            key.observable = observable[m.observable];
            // A measurement without a condition applies to every condition.
            if (m.condition.empty()) {
                key.everyCondition = true;
            } else {
                const auto at = std::find(names.begin(), names.end(), m.condition);
                if (at == names.end())
                    throw Failure(FailureCause::Content, "no condition is named \"" + m.condition + "\"" + didYouMean(m.condition, names),
                                  m.where);
                key.condition = static_cast<std::size_t>(at - names.begin());
            }
            // Points are grouped into one series per observable and condition, or per observable
            // for every condition. Matching series from several --data files are merged into one.
            auto series = std::find_if(setup.data.begin(), setup.data.end(), [&](const experiment::MeasuredSeries& s) {
                return s.observable == key.observable && s.condition == key.condition && s.everyCondition == key.everyCondition;
            });
            if (series == setup.data.end()) series = setup.data.insert(setup.data.end(), key);
            // Example: a measurement at 120 s with 60 s per model unit lands at time 2. A missing
            // sd becomes 0. This relies on setup.unit having been set before readData runs.
            series->points.push_back({m.time / setup.unit.factor, m.value, m.sd.value_or(0)});
        }
    }
}

}  // namespace

const Source* Setup::sourceOf(const char* where) const {
    // A null position has no source. The network file is searched first, then the tables, then
    // each condition's network and model sources, and the first that contains the position wins.
    if (!where) return nullptr;
    if (file && file->import.source.loaded() && file->import.source.contains(where)) return &file->import.source;
    for (const auto& t : tables)
        if (t->loaded() && t->contains(where)) return t.get();
    for (const PlannedCondition& c : conditions) {
        if (!c.model) continue;
        if (c.model->network->loaded() && c.model->network->contains(where)) return c.model->network.get();
        if (c.model->model && c.model->model->loaded() && c.model->model->contains(where)) return c.model->model.get();
    }
    return nullptr;
}

const char* Setup::placeInFile(const char* where) const {
    // Only positions inside a condition's network source are translated to the file's own place.
    // Every other position is returned unchanged.
    if (!where || !file) return where;
    for (const PlannedCondition& c : conditions)
        if (c.model && c.model->network->loaded() && c.model->network->contains(where))
            return quorvel::placeInFile(*file, *c.model->network, where);
    return where;
}

bool prepareExperiment(const ExperimentArguments& a, Setup& setup, const std::atomic<int>* stop, std::size_t threads) {
    setup.file = std::make_unique<NetworkFile>(a.network);
    loadNetworkFile(*setup.file);
    // top is the node against which every option's names are resolved.
    const Node* top = setup.file->import.document->first_node();

    std::vector<ValueChange> common;
    for (const NamedArgument& s : a.sets) common.push_back(atArgument(s, [&] { return parseChangeOption(s.name, top); }));
    // The reference is always conditions.front() and is added with index 0. The observables and
    // the time unit are taken from it.
    addCondition(setup, common, referenceCondition(), {}, 0);
    for (const NamedArgument& c : a.conditions)
        addCondition(setup, common, atArgument(c, [&] { return parseConditionOption(c.name, top); }), {}, c.index);
    for (const NamedArgument& t : a.conditionTables) {
        const Source& table = loadTable(setup, t);
        for (Condition& c : readConditionsTable(table, top)) addCondition(setup, common, std::move(c), {}, t.index);
    }
    std::vector<Scan> scans;
    for (const NamedArgument& s : a.scans) scans.push_back(atArgument(s, [&] { return parseScan(s.name, top); }));
    for (Condition& c : scanConditions(scans)) {
        std::vector<experiment::ScanValue> values;
        // The first scans.size() changes of each scan point are read as the scanned values, one
        // per scan in order.
        for (std::size_t i = 0; i < scans.size(); ++i) values.push_back({scans[i].name.text(), c.changes[i].number, scans[i].log});
        addCondition(setup, common, std::move(c), std::move(values), a.scans.back().index);
    }

    // The templates are found before any model is built, because buildModel reads setup.templates.
    setup.templates = findTemplateFolder(a.templates);
    // The conditions' models share nothing: built on up to `threads`
    // threads, the first failure in the conditions' order is the one told.
    std::atomic<bool> stopped{false};
    parallelEach(
        setup.conditions.size(),
        [&](std::size_t i) {
            // A stop request skips the conditions not yet started. A model already being built
            // runs to its end.
            if (stop && stop->load() == stochastic::Stopping) {
                stopped = true;
                return;
            }
            // buildModel writes only the condition it is given, so no two threads write to the
            // same condition.
            setup.buildModel(setup.conditions[i]);
        },
        std::max<std::size_t>(1, threads));
    // On a stop, false is returned with the setup partly built.
    if (stopped) return false;

    // Times in seconds where the reference network defines them; each
    // condition then runs as long in real time (a changed time setting
    // changes its model time unit).
    const std::optional<double> seconds = secondsPerModelTimeUnit(setup.conditions.front().model->graph);
    // With --model-time, or when the reference defines no seconds, every condition gets 1, so
    // conditionPlan scales nothing. A condition without its own time setting inherits the
    // reference's seconds.
    if (seconds && !a.modelTime) {
        setup.unit = experiment::TimeUnit{"s", "s", *seconds};
        for (PlannedCondition& c : setup.conditions)
            c.secondsPerUnit = secondsPerModelTimeUnit(c.model->graph).value_or(*seconds);
    } else {
        for (PlannedCondition& c : setup.conditions) c.secondsPerUnit = 1;
    }
    // A non-positive --until falls back to simulationHorizon.
    setup.until = a.until > 0 ? a.until : simulationHorizon;

    chooseObservables(a, setup, top);
    // Slots map the chosen observables onto each compiled model. This step must follow
    // chooseObservables and come before the models are dropped.
    for (PlannedCondition& c : setup.conditions)
        c.slots = experiment::observableSlots(setup.observables, c.model->compiled);
    readData(a, setup, top);
    // The models are freed once everything above has been read from them. A later buildModel call
    // rebuilds a model, since it checks for a null model.
    for (PlannedCondition& c : setup.conditions) c.model.reset();
    return true;
}

void Setup::buildModel(PlannedCondition& condition) const {
    // A model that is already built is kept, so repeated calls do no work.
    if (condition.model) return;
    condition.model = std::make_unique<ConditionModel>(file->import.source.path());
    try {
        buildConditionModel(*condition.model, file->bytes, condition.changes, templates);
    } catch (const Failure& e) {
        // A network that runs as saved but not with this condition's
        // changes: the place alone would not say which condition.
        if (condition.changes.empty() || !condition.model->runsNothing) throw;
        // The message gains the condition's name while the cause and place are kept.
        throw Failure(e.cause(), "condition \"" + condition.name + "\": " + e.what(), e.where());
    }
}

}  // namespace quorvel
