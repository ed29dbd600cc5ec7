// The experiment layer's runs of a condition (quorvel-verify's stochastic
// engine) as a MeanSimulator: `runs` runs whose streams depend on the seed
// and the run's index only, so that every evaluation of a fit sees the
// same random numbers (common random numbers) and the objective is a
// deterministic function of the parameters.
#pragma once

#include <cstdint>

#include "fit/mean_simulator.h"

namespace quorvel::fit {

class SsaSimulator : public MeanSimulator {
public:
    SsaSimulator(std::uint64_t runs, std::uint64_t seed) : runs_(runs), seed_(seed) {}
    const char* name() const override { return "ssa"; }
    SimulatedMeans simulate(const verify::Model& model, const SimulationRequest& request,
                            const std::atomic<int>* stop) const override;

private:
    std::uint64_t runs_;
    std::uint64_t seed_;
};

}  // namespace quorvel::fit
