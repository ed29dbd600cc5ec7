// The runs behind the page's colours and curves: many runs of the model,
// each reactant's mean and 5-95% band on a grid of times, as quorvel-verify
// plots them, with the count of runs finished reported as they come.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "verify/model/model.h"
#include "verify/stochastic/band.h"

namespace quorvel::studio {

struct BandRequest {
    std::uint64_t runs = 100;
    double horizon = 100;
    std::uint64_t seed = 1;
    unsigned threads = 1;
    std::size_t gridPoints = 200;
};

struct BandResult {
    std::uint64_t done = 0;  // runs finished; fewer than asked when stopped
    stochastic::Band band;
};

// `progress(done)` is called on the calling thread after each run and
// returns false to stop the runs (the page went away). `stop` is a
// StopState another request may set to Stopping. Throws Failure as the
// runs do.
BandResult runBand(const verify::Model& model, const std::vector<std::string>& reactants, const BandRequest& request,
                   std::atomic<int>& stop, const std::function<bool(std::uint64_t)>& progress);

// The band as the page reads it: times, and per series its mean, low and
// high rows. `columns[i]` is the expression of the run shown as series i,
// or -1 for null (a reactant a condition's model does not have).
std::string bandJson(const BandResult& result, const std::vector<int>& columns);

}  // namespace quorvel::studio
