// The search over one-word states: the same breadth-first order as the
// general loop, taken a batch of states at a time so that the visited
// set's cache misses for a batch's successors overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "verify/exact/exact_search.h"

namespace quorvel::verify {

// A batch of states and their successors, made once per engine: a query
// of a few states should not pay for clearing it.
struct PackedBatch {
    PackedBatch(std::size_t states, std::size_t successors);
    std::unique_ptr<std::uint64_t[]> states, successors, hashes;
    std::unique_ptr<std::uint32_t[]> which, owner;
    std::unique_ptr<std::size_t[]> indexes;
};

// For a model whose transitions all have packed forms and a goal that
// does not ask about deadlock; sets found (with the witness) or
// exhausted, or neither when the budget runs out.
void searchPacked(ExactSearch& engine, const Program& goal, bool negate, std::size_t maxStates, SearchSpace& space,
                  SearchResult& result);

}  // namespace quorvel::verify
