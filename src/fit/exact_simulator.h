// The exact transient distribution of a condition's model (through the
// experiment layer's solveExactly, over verify/transient) as a
// MeanSimulator: the levels' exact means, with no sampling noise, where
// the reachable states fit quorvel-verify's budget.
#pragma once

#include "fit/mean_simulator.h"

namespace quorvel::fit {

class ExactSimulator : public MeanSimulator {
public:
    const char* name() const override { return "exact"; }
    // Throws Failure (Content) when the states outgrow the budget or memory,
    // or the chain is too stiff: the fit counts that point as failed.
    SimulatedMeans simulate(const verify::Model& model, const SimulationRequest& request,
                            const std::atomic<int>* stop) const override;
};

}  // namespace quorvel::fit
