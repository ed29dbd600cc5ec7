// The exact transient distribution of a finite continuous-time Markov
// chain, by uniformization: an oracle for the runs that shares no code
// with the engine.
#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::test {

struct Jump {
    std::size_t from;
    std::size_t to;
    double rate;  // > 0; jumps from a state to itself are allowed and change nothing
};

// The probability of each of `states` states at time `time`, starting from
// `start`, to within `tolerance` in total.
std::vector<double> transientDistribution(std::size_t states, const std::vector<Jump>& jumps, std::size_t start,
                                          double time, double tolerance = 1e-12);

}  // namespace quorvel::test
