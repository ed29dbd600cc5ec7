// What a fit asks of a simulator: a condition's compiled model and the
// measured times in, the mean level of each observable at those times out
// (with a 5-95% band for the fit plot). The fit sees only this, so that
// another simulator slots in without a change to the objective.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "verify/model/model.h"

namespace quorvel::fit {

struct SimulationRequest {
    std::vector<std::uint32_t> variables;  // per observable, into Model::variables
    std::vector<std::int32_t> levels;      // per observable, its node's levels (the runs' histograms' size)
    std::vector<double> times;             // ascending, model time units
    bool bands = false;                    // also the 5% and 95% quantiles
};

struct SimulatedMeans {
    // [observable][time]; low and high only when bands were asked for.
    std::vector<std::vector<double>> mean, low, high;
    bool interrupted = false;  // Ctrl-C: the numbers are not to be used
};

class MeanSimulator {
public:
    virtual ~MeanSimulator() = default;
    virtual const char* name() const = 0;
    // A deterministic function of the model and the request. Throws Failure
    // when the model cannot be run (a level out of its range, say).
    virtual SimulatedMeans simulate(const verify::Model& model, const SimulationRequest& request,
                                    const std::atomic<int>* stop) const = 0;
};

}  // namespace quorvel::fit
