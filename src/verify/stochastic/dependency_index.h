// Which rates can change when a transition fires: the processes whose
// rate, in any of their locations, reads a variable the transition
// assigns, and the transition's own process (its location may change).
// Built once per model; after a firing only these rates are recomputed.
#pragma once

#include <cstdint>
#include <vector>

#include "verify/model.h"

namespace quorvel::stochastic {

class DependencyIndex {
public:
    explicit DependencyIndex(const verify::Model& model);

    // Ascending process indexes, for Model::transitions[transition].
    const std::vector<std::uint32_t>& ratesAfter(std::uint32_t transition) const { return after_[transition]; }

private:
    std::vector<std::vector<std::uint32_t>> after_;
};

}  // namespace quorvel::stochastic
