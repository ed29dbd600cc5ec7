#include "verify/stochastic/run_count.h"

#include <cmath>

namespace quorvel::stochastic {

double runsNeeded(double epsilon, double alpha) { return std::ceil(std::log(2.0 / alpha) / (2.0 * epsilon * epsilon)); }

std::optional<std::uint64_t> runsForPrecision(double epsilon, double alpha) {
    const double n = runsNeeded(epsilon, alpha);
    // Compared as a double first: the cast of a value beyond the integer's
    // range is undefined.
    if (!(n <= static_cast<double>(maxRuns))) return std::nullopt;
    return static_cast<std::uint64_t>(n);
}

}  // namespace quorvel::stochastic
