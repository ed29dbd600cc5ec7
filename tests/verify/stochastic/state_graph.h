// The reachable states of a compiled model and the chain's jumps between
// them, built by a search of its own (not the engine's runs): per state
// and process, the location's rate split evenly over the enabled
// transitions. With uniformization.h it gives the exact distribution the
// runs must have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "uniformization.h"
#include "verify/model/model.h"

namespace quorvel::test {

struct StateGraph {
    std::vector<std::vector<std::int32_t>> states;  // State::ints of each; states[0] is the initial one
    std::map<std::vector<std::int32_t>, std::size_t> index;
    std::vector<Jump> jumps;
};

// Throws std::runtime_error past `maxStates`.
StateGraph buildStateGraph(const verify::Model& model, std::size_t maxStates = 5000);

// The state after transition t from `ints`, computed on its own.
std::vector<std::int32_t> successor(const verify::Model& model, const std::vector<std::int32_t>& ints,
                                    std::uint32_t t);

}  // namespace quorvel::test
