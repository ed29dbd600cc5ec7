/*
 * Turns the network's two time settings into real seconds per model time unit, or none when unset
 * or not finite and positive.
 */
#include "network/time_unit.h"

#include <cmath>

namespace quorvel {

std::optional<double> secondsPerModelTimeUnit(const Network& network) {
    if (!network.setsTime) return std::nullopt;
    double seconds = 60.0 / (static_cast<double>(network.secondsPerPoint) * network.timeScaleFactor);
    if (!std::isfinite(seconds) || seconds <= 0) return std::nullopt;
    return seconds;
}

}  // namespace quorvel
