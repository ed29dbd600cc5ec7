// How long one model time unit is in real time. The rates are read as per
// second of real time; the rate scale's time factor 60 / ("seconds per
// point" x "time scale factor") then turns a rate per second into one per
// model time unit (docs/model.md, "The real time unit").
#pragma once

#include <optional>

#include "network/network.h"

namespace quorvel {

// 60 / (secondsPerPoint x timeScaleFactor) seconds, with the settings as
// the converter keeps them (single precision); none when no graph sets
// either setting, since then the network says nothing of real time, or
// when the quotient is not a finite positive number.
std::optional<double> secondsPerModelTimeUnit(const Network& network);

}  // namespace quorvel
