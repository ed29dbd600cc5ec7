// What one search holds: the visited set, the breadth-first queue, and
// the parent of every state when a witness is asked for.
#pragma once

#include <cstdint>
#include <vector>

#include "verify/exact/state_layout.h"
#include "verify/exact/state_queue.h"
#include "verify/exact/visited_set.h"

namespace quorvel::verify {

struct SearchSpace {
    // A witness walks back through every state; otherwise the queue gives
    // back what it has expanded.
    SearchSpace(const StateLayout& layout, bool witness) : seen(layout), queue(layout.bytes(), witness), witness(witness) {}

    // Inserts the state found from the state of index `parent`, queueing
    // it when new.
    void add(const std::uint64_t* state, std::uint64_t hash, std::size_t parent) {
        if (!seen.insert(state, hash)) return;
        queue.push(state);
        if (witness) parents.push_back(static_cast<std::uint32_t>(parent));
    }
    std::size_t memoryBytes() const {
        return seen.memoryBytes() + queue.peakBytes() + parents.capacity() * sizeof(std::uint32_t);
    }

    VisitedSet seen;
    StateQueue queue;
    bool witness;
    std::vector<std::uint32_t> parents;
};

}  // namespace quorvel::verify
