// The exact engine: breadth-first search over the reachable states of a
// model without clocks, each stored packed (state_layout.h) in a hash set
// (visited_set.h). A state is the value of every variable and the location
// of every process; a transition is enabled when its process is at its
// source and its guard holds, and taking it runs its assignments in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "verify/evaluator.h"
#include "verify/packed_transitions.h"
#include "verify/model.h"
#include "verify/range_analysis.h"
#include "verify/state_layout.h"
#include "verify/transition_plan.h"

namespace quorvel::verify {

class StateQueue;
struct SearchSpace;

// More states than this are never stored: the index is 32 bits wide.
constexpr std::size_t maxStateBudget = 4000000000u;

struct Step {
    int transition = -1;  // into Model::transitions; -1 for the initial state
    State state;          // after it
};

struct SearchResult {
    bool found = false;       // a state satisfying the goal was reached
    bool exhausted = false;   // every reachable state was seen (with found false: none does)
    bool outOfMemory = false; // memory ran out (neither found nor exhausted)
    std::size_t states = 0;   // stored
    std::size_t memoryBytes = 0;
    std::vector<Step> witness;  // the shortest path to the goal, when asked for and found
};

class Reachability {
public:
    // Throws Failure (Content) when the model assigns a double on a
    // transition: the exact engine stores no doubles.
    explicit Reachability(const Model& model);

    // Searches for a state where `goal` holds (or, with `negate`, where it
    // does not), storing at most `maxStates` states. Throws Failure
    // (Content) on an evaluation error, naming the process, the transition
    // and the state, as the model checker aborts on them.
    SearchResult search(const Program& goal, bool negate, std::size_t maxStates, bool witness);

    // Whether `formula` holds in the initial state. Without clocks and
    // invariants time may pass forever in any state, so the path that
    // never leaves the initial state is a maximal path: E[] f and A<> f
    // both come down to f there, as the model checker answers them.
    bool holdsInitially(const Program& formula);

    const StateLayout& layout() const { return layout_; }
    const Model& model() const { return model_; }

private:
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
    // search()'s loops, from the initial state in `space`: one state at a
    // time, and for a model whose transitions all have packed forms and a
    // goal that does not ask about deadlock, on the packed word. They set
    // found (with the witness) or exhausted, or neither when the budget
    // runs out.
    void searchGeneral(const Program& goal, bool negate, std::size_t maxStates, SearchSpace& space, SearchResult& result);
    void searchPacked(const Program& goal, bool negate, std::size_t maxStates, SearchSpace& space, SearchResult& result);
    std::vector<Step> path(const StateQueue& states, const std::vector<std::uint32_t>& parents, std::uint32_t last);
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
    // searchPacked()'s batch of states and their successors.
    struct Batch {
        Batch(std::size_t states, std::size_t successors);
        std::unique_ptr<std::uint64_t[]> states, successors, hashes;
        std::unique_ptr<std::uint32_t[]> which, owner;
        std::unique_ptr<std::size_t[]> indexes;
    };
    std::unique_ptr<Batch> batch_;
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

// "A=1 B=0 P.L1" for diagnostics and traces: every variable that some
// transition changes, and the location of every process that has more
// than one; `all` shows every variable.
std::string describeState(const Model& model, const std::int32_t* ints, bool all = false);

// "P: L0 -> L1" of a transition.
std::string describeTransition(const Model& model, const Transition& t);

}  // namespace quorvel::verify
