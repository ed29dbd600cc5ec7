// The mean-field ODE of a condition's model (verify/ode/, solved by
// CVODE) as a MeanSimulator: the levels' expected values, continuous and
// without noise, so the objective is smooth in the parameters. It has no
// spread: the band is the mean itself.
#pragma once

#include "fit/mean_simulator.h"

namespace quorvel::fit {

class OdeSimulator : public MeanSimulator {
public:
    const char* name() const override { return "ode"; }
    SimulatedMeans simulate(const verify::Model& model, const SimulationRequest& request,
                            const std::atomic<int>* stop) const override;
};

}  // namespace quorvel::fit
