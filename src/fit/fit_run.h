// One fit from a made problem: the starts, the best of them, the profiles
// around it; then its tables, plots and the fitted network, written into
// the output folder, each file whole or not at all.
#pragma once

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "base/shard.h"
#include "fit/fit_plots.h"
#include "fit/fit_problem.h"
#include "fit/optimiser.h"
#include "fit/profile_likelihood.h"

namespace quorvel::fit {

struct FitOptions {
    MultiStartOptions starts;
    bool profiles = true;
};

struct FitResult {
    std::vector<StartResult> starts;  // those finished
    std::size_t startsAsked = 0;
    std::vector<double> best;         // on the parameter scale
    double bestValue = 0;
    Evaluation bestEvaluation;
    std::vector<Profile> profiles;    // empty without --profiles
    std::size_t reachedBest = 0;      // starts within 0.1 of the starts' best value
    double startsBest = 0;            // the starts' best, before the polishes and profiles bettered it
    bool profilesRedone = false;      // a profile found a better fit, and the profiles were made again from it
    bool interrupted = false;
    double seconds = 0, secondsToBest = 0;
    std::vector<std::string> notes;   // failed evaluations, each cause once
};

// The starts of options.starts' block, and the causes of the evaluations
// that failed in them. A start's result depends on the problem, the seed
// and its number only, not on the thread or process that made it.
struct FitStarts {
    std::vector<StartResult> starts;
    std::vector<std::string> notes;
};
FitStarts runFitStarts(const FitProblem& problem, const FitOptions& options, const std::atomic<int>* stop);

// The best of the starts (the first in index order of the least value),
// polished: all the profiles need. Throws Failure only when no start could
// evaluate any point.
FitResult bestOfStarts(const FitProblem& problem, const FitOptions& options, FitStarts made,
                       const std::atomic<int>* stop);

// The profile walks of `block` (profile_likelihood.h) around the result's
// best; failed evaluations' causes go to its notes.
std::vector<ProfileWalk> runProfileWalks(const FitProblem& problem, const FitOptions& options, FitResult& result,
                                         const ItemBlock& block, const std::atomic<int>* stop);

// The profiles around the best (with options.profiles), from `walks` when
// given (every walk, made elsewhere) or made here; from a better fit a
// profile finds they are made again here. Then the best's evaluation.
void finishProfiles(const FitProblem& problem, const FitOptions& options, FitResult& result,
                    const std::vector<ProfileWalk>* walks, std::chrono::steady_clock::time_point begin,
                    const std::atomic<int>* stop);

// The fit from its starts on: the best of them (the first in index order
// of the least value), polished, the profiles around it. Throws Failure
// only when no start could evaluate any point.
FitResult finishFit(const FitProblem& problem, const FitOptions& options, FitStarts made,
                    std::chrono::steady_clock::time_point begin, const std::atomic<int>* stop);

// Every start, then finishFit.
FitResult runFit(const FitProblem& problem, const FitOptions& options, const std::atomic<int>* stop);

// What `identifiable` says of a profile: yes, no-lower, no-upper, no.
const char* identifiability(const Profile& profile);

void writeParametersTable(std::ostream& out, const FitProblem& problem, const FitResult& result);
void writeStartsTable(std::ostream& out, const FitProblem& problem, const FitResult& result);
void writeSummary(std::ostream& out, const FitProblem& problem, const FitResult& result);

// The network with the fitted values in place: the input's bytes with
// only those values' texts changed.
std::string fittedNetwork(const FitProblem& problem, const std::vector<double>& best);

}  // namespace quorvel::fit
