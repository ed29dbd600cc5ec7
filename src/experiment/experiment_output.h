// What an experiment writes once its conditions are done, whether their
// runs were made here or by shards and merged: the readouts, the tables,
// fit.tsv, the plots and the summary on standard output. quorvel-experiment
// and quorvel-merge both call these, so that a merged job's folder is the
// one-machine job's.
#pragma once

#include <ostream>
#include <string>

#include "base/failure.h"
#include "experiment/experiment_arguments.h"
#include "experiment/experiment_result.h"
#include "experiment/experiment_setup.h"
#include "experiment/output_folder.h"
#include "experiment/run_plan.h"

namespace quorvel::experiment {

// The result before any condition: names, observables, the sampling times.
ExperimentResult beginResult(const ExperimentArguments& args, const Setup& setup);

// How every condition runs (without the stop flag and progress, which are
// the caller's).
RunPlan runPlan(const ExperimentArguments& args, const Setup& setup, const ExperimentResult& result);

// The plan of one condition's runs: as long in real time as the
// reference's (a changed time setting changes its model time unit).
RunPlan conditionPlan(const RunPlan& plan, const ExperimentResult& result, const PlannedCondition& condition);

// The folder the job writes: --out, else NETWORK-experiment.
std::string outputPath(const ExperimentArguments& args, const ExperimentResult& result);

// Throws an Output failure when plots are asked for and gnuplot is missing.
void checkPlotter(const ExperimentArguments& args);

// Every condition's readouts, from its runs, ODE or exact distribution.
void addReadouts(ExperimentResult& result);

// A failure to write one of the folder's files, named by where it would
// have gone rather than by the hidden folder.
Failure writeFailure(const OutputFolder& folder, const std::string& name, const Failure& e);

// summary.tsv, readouts.tsv, readouts.json, fit.tsv and the plots, as the
// arguments ask; runs.csv is the caller's, written as the runs come.
void writeResults(OutputFolder& folder, const ExperimentResult& result, const Setup& setup,
                  const ExperimentArguments& args);

// The few lines on standard output, once the folder is in place.
void printSummary(std::ostream& out, const ExperimentResult& result, const RunPlan& plan,
                  const OutputFolder& folder);

}  // namespace quorvel::experiment
