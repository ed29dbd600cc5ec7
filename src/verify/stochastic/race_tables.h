// What the runs of one model share, built once: the dependency index and
// the programs in their fast forms.
#pragma once

#include <vector>

#include "verify/model.h"
#include "verify/stochastic/dependency_index.h"
#include "verify/stochastic/fast_program.h"

namespace quorvel::stochastic {

struct RaceTables {
    explicit RaceTables(const verify::Model& model);

    DependencyIndex index;
    // The rate of process p in its location l is rates[rateBase[p] + l].
    std::vector<std::uint32_t> rateBase;
    std::vector<FastProgram> rates;
    std::vector<FastProgram> guards;                    // per transition
    std::vector<std::vector<FastProgram>> assignments;  // per transition, in order
};

}  // namespace quorvel::stochastic
