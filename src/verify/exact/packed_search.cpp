#include <algorithm>
#include <exception>
#include <new>

#include "verify/exact/packed_search.h"

#include "verify/exact/search_space.h"

namespace quorvel::verify {
namespace {

// States per batch, fewer where each has many transitions: a batch's
// successors stay within a few hundred KiB.
constexpr std::size_t batchStates = 64;
constexpr std::size_t batchSuccessors = 16384;

}  // namespace

PackedBatch::PackedBatch(std::size_t states, std::size_t successors)
    : states(new std::uint64_t[states]()),
      successors(new std::uint64_t[successors]()),
      hashes(new std::uint64_t[successors]()),
      which(new std::uint32_t[successors]()),
      owner(new std::uint32_t[successors]()),
      indexes(new std::size_t[states]()) {}

void searchPacked(ExactSearch& engine, const Program& goal, bool negate, std::size_t maxStates, SearchSpace& space,
                  SearchResult& result) {
    const StateLayout& layout_ = engine.layout_;
    const PackedTransitions& packed_ = engine.packed_;
    std::unique_ptr<PackedBatch>& batch_ = engine.batch_;
    VisitedSet& seen = space.seen;
    StateQueue& queue = space.queue;
    bool witness = space.witness;

    // A goal that is a conjunction of bounds is tested on the word too.
    std::vector<Bound> goalBounds;
    std::vector<PackedBound> packedGoal;
    bool goalNever = false;
    bool goalPacked = conjunctionBounds(goal, &engine.ranges_, goalBounds) && packBounds(goalBounds, layout_, packedGoal, goalNever);
    std::vector<std::int32_t> ints = engine.initial_.ints, scratch;
    auto holds = [&](std::uint64_t word) {
        if (!goalPacked) {
            layout_.unpack(&word, ints.data());
            return engine.formulaHolds(goal, negate, ints.data(), false);
        }
        bool all = !goalNever;
        for (const PackedBound& b : packedGoal)
            if (!b.holds(word)) {
                all = false;
                break;
            }
        return all != negate;
    };

    // The batch's room, made once per engine: a query of a few states
    // should not pay for clearing it.
    std::size_t fanOut = std::max<std::size_t>(packed_.transitions(), 1);
    std::size_t perBatch = std::max<std::size_t>(1, std::min(batchStates, batchSuccessors / fanOut));
    if (!batch_) batch_ = std::make_unique<PackedBatch>(perBatch, perBatch * fanOut);
    std::uint64_t* states = batch_->states.get();
    std::uint64_t* successors = batch_->successors.get();
    std::uint64_t* hashes = batch_->hashes.get();
    std::uint32_t* which = batch_->which.get();
    std::uint32_t* owner = batch_->owner.get();
    std::size_t* indexes = batch_->indexes.get();
    while (!queue.empty()) {
        std::size_t n = std::min(perBatch, queue.size());
        for (std::size_t j = 0; j < n; ++j) indexes[j] = queue.pop(&states[j]);
        // The first state of the batch where the goal holds ends the
        // search once the states before it are expanded, as it would
        // one state at a time; so does a fault in the goal.
        std::size_t expand = n;
        bool found = false;
        std::exception_ptr fault;
        for (std::size_t j = 0; j < n && !found && !fault; ++j) {
            try {
                found = holds(states[j]);
            } catch (...) {
                fault = std::current_exception();
            }
            if (found || fault) expand = j;
        }
        std::size_t count = 0;
        for (std::size_t j = 0; j < expand; ++j) {
            std::size_t k = packed_.expand(states[j], &successors[count], &which[count]);
            if (packed_.maySlow())
                for (std::size_t i = count; i < count + k; ++i)
                    if (which[i] & PackedTransitions::slow) {
                        layout_.unpack(&states[j], ints.data());
                        engine.successor(which[i] & ~PackedTransitions::slow, ints.data(), &states[j], &successors[i], scratch);
                    }
            if (witness) std::fill(owner + count, owner + count + k, static_cast<std::uint32_t>(j));
            count += k;
        }
        // A bitmap is indexed by the state itself, with no hash to make.
        if (!seen.direct())
            for (std::size_t i = 0; i < count; ++i) {
                hashes[i] = seen.hash(&successors[i]);
                seen.prefetch(hashes[i]);
            }
        // With room for every successor there is no budget to look at.
        if (seen.size() + count <= maxStates) {
            if (witness)
                for (std::size_t i = 0; i < count; ++i) space.add(&successors[i], hashes[i], indexes[owner[i]]);
            else
                for (std::size_t i = 0; i < count; ++i) space.add(&successors[i], hashes[i], 0);
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                // Full: a state seen before is fine, a new one ends the search undecided.
                if (seen.size() >= maxStates && !seen.contains(&successors[i])) return;
                space.add(&successors[i], hashes[i], witness ? indexes[owner[i]] : 0);
            }
        }
        if (fault) std::rethrow_exception(fault);
        if (found) {
            result.found = true;
            if (witness) result.witness = engine.path(queue, space.parents, static_cast<std::uint32_t>(indexes[expand]));
            return;
        }
    }
    result.exhausted = true;
}

}  // namespace quorvel::verify
