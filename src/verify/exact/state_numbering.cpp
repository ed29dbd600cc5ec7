// ExactSearch::enumerate: the breadth-first search of the general loop,
// with every state numbered and kept, so that each successor can be named
// by its number.
#include "verify/exact/exact_search.h"

#include <algorithm>
#include <new>

#include "verify/exact/state_numbering.h"

namespace quorvel::verify {

Enumeration ExactSearch::enumerate(std::size_t maxStates, StateVisitor& visitor) {
    Enumeration result;
    maxStates = std::min(std::max<std::size_t>(maxStates, 1), maxStateBudget);
    const std::size_t words = layout_.words();
    StateNumbering numbering(words);
    try {
        // One word more than the state, as successor() may write it.
        std::vector<std::uint64_t> source(words + 1, 0), into(words + 1, 0);
        layout_.pack(initial_.ints.data(), source.data());
        bool fresh = false;
        numbering.number(source.data(), fresh);
        std::vector<std::int32_t> current = initial_.ints, scratch;
        std::vector<std::uint32_t> transitions;
        for (std::size_t next = 0; next < numbering.size(); ++next) {
            std::copy(numbering.at(next), numbering.at(next) + words, source.begin());
            layout_.unpack(source.data(), current.data());
            enabled(current.data());
            // The visitor may look at the model again: it gets its own copy.
            transitions.assign(enabled_.begin(), enabled_.end());
            if (!visitor.state(static_cast<std::uint32_t>(next), current.data(), transitions)) continue;
            for (std::size_t k = 0; k < transitions.size(); ++k) {
                std::fill(into.begin(), into.end(), 0);
                successor(transitions[k], current.data(), source.data(), into.data(), scratch);
                if (numbering.size() >= maxStates && !numbering.contains(into.data())) {
                    result.states = numbering.size();
                    result.memoryBytes = numbering.memoryBytes();
                    return result;
                }
                visitor.successor(k, numbering.number(into.data(), fresh));
            }
        }
        result.exhausted = true;
    } catch (const std::bad_alloc&) {
        result.outOfMemory = true;
    }
    result.states = numbering.size();
    result.memoryBytes = numbering.memoryBytes();
    return result;
}

}  // namespace quorvel::verify
