// How many runs a probability estimate needs for a wanted precision.
#pragma once

#include <cstdint>
#include <optional>

namespace quorvel::stochastic {

// The most runs one query may ask for, given or computed: beyond it a run
// count is refused rather than begun (10^12 runs of even a microsecond
// each take eleven days).
constexpr std::uint64_t maxRuns = 1000000000000ULL;

// The number of runs after which the estimate is within `epsilon` of the
// true probability with probability at least 1 - `alpha`, whatever that
// probability is, by Hoeffding's inequality:
//     P(|estimate - p| >= epsilon) <= 2 exp(-2 N epsilon^2) <= alpha
//     N = ceil(ln(2 / alpha) / (2 epsilon^2)).
// Both are in (0, 1). The interval then reported is Clopper-Pearson's at
// confidence 1 - alpha, which at this N is never wider than +-epsilon.
// Nothing when N is above maxRuns.
std::optional<std::uint64_t> runsForPrecision(double epsilon, double alpha);

// N as a real number, however large, for a message that refuses it.
double runsNeeded(double epsilon, double alpha);

}  // namespace quorvel::stochastic
