// The exact engine's inside: the model's transitions in the forms the
// search loops fire them in, and the general loop. Only exact/ sees it;
// reachability.h is the door.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "verify/exact/reachability.h"
#include "verify/model/evaluator.h"
#include "verify/exact/packed_transitions.h"
#include "verify/model/model.h"
#include "verify/exact/range_analysis.h"
#include "verify/exact/state_layout.h"
#include "verify/exact/transition_plan.h"

namespace quorvel::verify {

class StateQueue;
struct SearchSpace;
struct PackedBatch;

class ExactSearch {
public:
    // Throws Failure (Content) when the model assigns a double on a
    // transition: the exact engine stores no doubles.
    explicit ExactSearch(const Model& model);
    ~ExactSearch();

    // Searches for a state where `goal` holds (or, with `negate`, where it
    // does not), storing at most `maxStates` states. Throws Failure
    // (Content) on an evaluation error, naming the process, the transition
    // and the state, as the model checker aborts on them.
    SearchResult search(const Program& goal, bool negate, std::size_t maxStates, bool witness, SearchLoop loop);

    // Whether `formula` holds in the initial state. Without clocks and
    // invariants time may pass forever in any state, so the path that
    // never leaves the initial state is a maximal path: E[] f and A<> f
    // both come down to f there, as the model checker answers them.
    bool holdsInitially(const Program& formula);

    // Reachability::enumerate (state_numbering.cpp).
    Enumeration enumerate(std::size_t maxStates, StateVisitor& visitor);

    // Whether search() takes the packed loop for `goal` when let.
    bool packedLoop(const Program& goal) const { return packed_.usable() && !goal.readsDeadlock; }

    const StateLayout& layout() const { return layout_; }
    const Model& model() const { return model_; }

    // The internals below are the two loops' shared state: the packed
    // loop (packed_search.h) works on them directly.
    // Evaluates the enabled transitions of `ints` into enabled_; true
    // when there are any.
    bool enabled(const std::int32_t* ints);
    // Runs transition t's assignments on `ints`, a copy of the state
    // `from` (which diagnostics show).
    void fire(const Transition& t, const std::int32_t* from, std::int32_t* ints);
    // The packed successor of the state (`ints`, packed in `from`) by
    // transition t, into `into`; `scratch` is room for the slow path.
    void successor(std::uint32_t t, const std::int32_t* ints, const std::uint64_t* from, std::uint64_t* into,
                   std::vector<std::int32_t>& scratch);
    [[noreturn]] void evaluationFailure(const Transition& t, const char* where, const std::int32_t* ints,
                                        const std::string& what) const;
    // search()'s general loop, from the initial state in `space`, one
    // state at a time (the packed one is searchPacked in packed_search.h).
    // It sets found (with the witness) or exhausted, or neither when the
    // budget runs out.
    void searchGeneral(const Program& goal, bool negate, std::size_t maxStates, SearchSpace& space, SearchResult& result);
    std::vector<Step> path(const StateQueue& states, const std::vector<std::uint32_t>& parents, std::uint32_t last);
    // The unpacked state of `words`, as SearchResult::stop gives it.
    State stateOf(const std::uint64_t* words) const;
    // The formula at a state whose enabled transitions enabled() has found.
    bool formulaHolds(const Program& formula, bool negate, const std::int32_t* ints, bool deadlocked);

    const Model& model_;
    std::vector<Interval> ranges_;
    StateLayout layout_;
    Evaluator evaluator_;
    State initial_;
    std::vector<std::uint32_t> enabled_;
    // A plan's updates with where they write in the packed state, and the
    // range that takes them there without a look at the slow path.
    struct FastUpdate {
        std::uint32_t slot;
        bool add;
        std::int32_t value;
        std::int64_t low, high;
        StateLayout::Place place;
    };
    struct FastTransition {
        std::vector<FastUpdate> updates;
        StateLayout::Place location;  // the process's location (mask 0: it never moves)
        std::uint64_t target = 0;     // the target location, shifted into place
    };
    // The transitions that may leave each location, in flat arrays so that
    // finding the enabled ones walks memory in order.
    struct Candidate {
        std::uint32_t transition;
        std::uint32_t boundsBegin, boundsEnd;  // into bounds_
        bool boundsOnly;                       // else the guard runs in the Evaluator
    };
    std::vector<TransitionPlan> plans_;
    PackedTransitions packed_;
    std::unique_ptr<PackedBatch> batch_;  // the packed loop's room, made on its first use
    std::vector<FastTransition> fast_;
    std::vector<std::uint32_t> locationSlots_;  // per process
    std::vector<std::uint32_t> firstLocation_;  // per process, into candidatesFrom_
    std::vector<std::uint32_t> candidatesFrom_; // per process location, into candidates_; then their count
    std::vector<Candidate> candidates_;
    std::vector<Bound> bounds_;
    // Processes that never move (every one of quorvel's): their candidates
    // come first in candidates_, up to stayingEnd_, and are walked without
    // looking up a location; the others are moving_.
    std::uint32_t stayingEnd_ = 0;
    std::vector<std::uint32_t> moving_;
    bool candidate(const Candidate& c, const std::int32_t* ints, const double* doubles);
};

}  // namespace quorvel::verify
