// A fit's inputs as the command line (or a sharded job's description)
// names them, and the problem made from them: the network, the tables and
// the data read, checked and owned here, so that quorvel-fit and the merge
// of its shards make the very same problem.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/partial_file.h"
#include "base/source.h"
#include "experiment/condition_model.h"
#include "experiment/measured_data.h"
#include "experiment/network_file.h"
#include "fit/exact_simulator.h"
#include "fit/fit_problem.h"
#include "fit/ode_simulator.h"
#include "fit/optimiser.h"
#include "fit/ssa_simulator.h"

namespace quorvel::fit {

// Everything that decides a fit's outputs; the threads do not.
struct FitJobInputs {
    std::string network, data, parameters, conditions;  // paths; empty: not given
    // With the command line's index of each, for a located error (0: none).
    std::vector<std::pair<int, std::string>> fit, condition;
    std::vector<std::string> scaled, offset;
    std::string simulator = "ssa";
    std::uint64_t runs = 1000, seed = 1;
    std::size_t starts = 20;
    LocalMethod local = LocalMethod::Sbplx;
    GlobalMethod global = GlobalMethod::None;
    int profiles = -1;  // -1: by the number of parameters
    std::string out, templates;
    bool force = false;
};

// Owned by the caller, so that a Failure's place in one of the files can
// still be read after a throw.
struct FitSetup {
    explicit FitSetup(const std::string& networkPath) : network(networkPath) {}

    NetworkFile network;
    std::optional<ConditionModel> base;
    std::optional<Source> parameters, conditions, data;
    std::optional<MeasuredData> measured;
    std::optional<SsaSimulator> ssa;
    OdeSimulator ode;
    ExactSimulator exact;
    std::optional<FitProblem> problem;
    std::size_t fitted = 0;  // parameters with estimate 1
    std::string name;        // the network's file name without folders and extension
    std::string dir;         // the output folder
    bool profiles = false;   // as decided from the option and the number fitted
    std::vector<PartialFile> starts;  // a shard of the profile walks: the starts' partial files

    // The loaded file that holds `where`, or null.
    const Source* holding(const char* where) const;
    // In the file the user gave, where the network is an import of it.
    const char* placeInFile(const char* where) const;
};

// Throws Failure (as quorvel-fit reports it) or ArgumentError for a --fit
// or --condition whose index is not 0.
void prepareFit(FitSetup& setup, const FitJobInputs& inputs);

}  // namespace quorvel::fit
