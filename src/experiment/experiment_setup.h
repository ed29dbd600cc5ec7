// What an experiment runs, made from the command line before any run or
// output: the network read once, every condition's changes and model, the
// observables, the time unit and the measured data, each name resolved
// and each error placed.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "experiment/experiment_arguments.h"
#include "base/source.h"
#include "experiment/condition_model.h"
#include "experiment/conditions.h"
#include "experiment/experiment_result.h"
#include "experiment/network_file.h"
#include "experiment/plots.h"

namespace quorvel {

struct PlannedCondition {
    std::string name;
    std::vector<experiment::ScanValue> scan;
    std::vector<ValueChange> changes;  // --set's, then its own
    // Built once to find every error before a run, then let go, so that
    // many conditions of a large network do not hold all their models at
    // once; built again by buildModel when its turn comes.
    std::unique_ptr<ConditionModel> model;
    std::vector<std::uint32_t> slots;  // of the observables in the model
    double secondsPerUnit = 1;         // of its model time, when the tables show real time
};

// Owns every loaded text, so that a Failure's place can be read after a throw.
struct Setup {
    std::unique_ptr<NetworkFile> file;
    std::vector<std::unique_ptr<Source>> tables;  // conditions tables and data
    std::vector<PlannedCondition> conditions;
    std::vector<experiment::Observable> observables;
    std::vector<std::optional<experiment::Threshold>> thresholds;
    std::vector<experiment::MeasuredSeries> data;  // times in the reference's model time
    experiment::TimeUnit unit;
    double until = 0;  // the reference's model time
    std::string templates;

    // Builds the condition's model again when it was let go.
    void buildModel(PlannedCondition& condition) const;

    // The loaded text that `where` points into, or null.
    const Source* sourceOf(const char* where) const;
    // The place to tell for `where`: in the file the user gave, where a
    // condition's network is an import of it (a 3.x file), else `where` as
    // it is.
    const char* placeInFile(const char* where) const;
};

// Throws ArgumentError at an argument whose text or name is wrong, and
// Failure for what is wrong in a file. Returns false when `stop` (the
// Ctrl-C flag, verify/stochastic/run_options.h) asked it to stop between
// two conditions' models, which are built on up to `threads` threads.
bool prepareExperiment(const ExperimentArguments& args, Setup& setup, const std::atomic<int>* stop,
                       std::size_t threads = 1);

}  // namespace quorvel
