#include "verify/stochastic/run_count.h"

#include <cmath>

namespace quorvel::stochastic {

std::uint64_t runsForPrecision(double epsilon, double alpha) {
    return static_cast<std::uint64_t>(std::ceil(std::log(2.0 / alpha) / (2.0 * epsilon * epsilon)));
}

}  // namespace quorvel::stochastic
