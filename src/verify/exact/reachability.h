// The exact engine: breadth-first search over the reachable states of a
// model without clocks, each stored packed in a visited set. A state is
// the value of every variable and the location of every process; a
// transition is enabled when its process is at its source and its guard
// holds, and taking it runs its assignments in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "verify/model/model.h"
#include "verify/model/program.h"
#include "verify/model/state.h"

namespace quorvel::verify {

class ExactSearch;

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
    // Where the search stopped: the state that satisfied the goal, or the
    // first new state that found no room in the budget; else empty.
    State stop;
};
// What enumerate() shows of each reachable state.
class StateVisitor {
public:
    virtual ~StateVisitor() = default;
    // State `index` (from 0, the initial state, in breadth-first order):
    // every int slot of it, and its enabled transitions in the model's
    // order. False lists none of its successors: it is made absorbing, and
    // states reached only through it are never seen.
    virtual bool state(std::uint32_t index, const std::int32_t* ints, const std::vector<std::uint32_t>& enabled) = 0;
    // After state() returned true: the successor by its enabled[k] is the
    // state numbered `target` (seen before, or numbered now).
    virtual void successor(std::size_t k, std::uint32_t target) = 0;
};

struct Enumeration {
    bool exhausted = false;    // every state was visited
    bool outOfMemory = false;
    std::size_t states = 0;    // numbered
    std::size_t memoryBytes = 0;  // the numbered states and their index, at the end
};

// Which loop explores. Both visit the same states in the same order and
// stop at the same state; the general one serves every model and goal,
// the packed one only one-word states of transitions it can fire on the
// word, and only without deadlock in the goal.
enum class SearchLoop { Fastest, General };

// Throws Failure (Content) when the model assigns a double on a
// transition: the exact engine stores no doubles. What Reachability's
// constructor refuses, without building the engine.
void refuseUnstorable(const Model& model);

class Reachability {
public:
    // Throws Failure (Content) when the model assigns a double on a
    // transition: the exact engine stores no doubles.
    explicit Reachability(const Model& model);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Searches for a state where `goal` holds (or, with `negate`, where it
    // does not), storing at most `maxStates` states. Throws Failure
    // (Content) on an evaluation error, naming the process, the transition
    // and the state, as the model checker aborts on them.
    SearchResult search(const Program& goal, bool negate, std::size_t maxStates, bool witness,
                        SearchLoop loop = SearchLoop::Fastest);

    // Whether `formula` holds in the initial state. Without clocks and
    // invariants time may pass forever in any state, so the path that
    // never leaves the initial state is a maximal path: E[] f and A<> f
    // both come down to f there, as the model checker answers them.
    bool holdsInitially(const Program& formula);

    // Numbers every reachable state, at most `maxStates` of them, and
    // shows each to `visitor` with its successors' numbers: the graph the
    // exact analyses of rates and values are built on. Throws Failure
    // (Content) on an evaluation error, as search() does, and whatever the
    // visitor throws.
    Enumeration enumerate(std::size_t maxStates, StateVisitor& visitor);

    // Whether SearchLoop::Fastest takes the packed loop for `goal`.
    bool packedLoop(const Program& goal) const;

    // A packed state's size.
    std::size_t stateBytes() const;
    std::size_t stateBits() const;

private:
    std::unique_ptr<ExactSearch> search_;
};

}  // namespace quorvel::verify
