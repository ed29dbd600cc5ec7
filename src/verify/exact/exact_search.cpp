/*
 * Runs a breadth-first search over a model's integer states, which the StateLayout packs into
 * 64-bit words. The constructor flattens each process's outgoing transitions into candidate lists
 * with their guard bounds. It also works out where each transition's updates land in the packed
 * word. enabled() fills enabled_ for one state, and successor(), path() and the packed loop read
 * that list, so enabled() must run for a state before its successors are made. search() seeds the
 * SearchSpace with the initial state and hands it to searchPacked or searchGeneral; path() later
 * rebuilds a witness by replaying transitions along the parent indexes.
 */
#include "verify/exact/exact_search.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "base/failure.h"
#include "verify/model/state_text.h"
#include "verify/exact/packed_search.h"
#include "verify/exact/search_space.h"

namespace quorvel::verify {
namespace {

// The packed form of a state, in whole words for the layout, with one
// word more for what the queue may write past a short state.
struct Packed {
    explicit Packed(const StateLayout& layout) : words(layout.words() + 1, 0) {}
    std::vector<std::uint64_t> words;
};

}  // namespace

ExactSearch::ExactSearch(const Model& model)
    : model_(model),
      ranges_(reachableRanges(model)),
      layout_(model, ranges_),
      evaluator_(model),
      initial_(initialState(model)),
      plans_(planTransitions(model, ranges_)),
      packed_(model, plans_, layout_) {
    // Location slots are indexed by process number; enabled() reads each moving process's current
    // location through them.
    for (const Process& p : model.processes) locationSlots_.push_back(model.variables[p.locationVariable].slot);
    for (std::size_t i = 0; i < model.transitions.size(); ++i) {
        const Transition& t = model.transitions[i];
        FastTransition f;
        for (const Update& u : plans_[i].updates) {
            std::uint32_t slot = model.variables[u.variable].slot;
            f.updates.push_back(FastUpdate{slot, u.add, u.value, layout_.low(slot), layout_.high(slot), layout_.place(slot)});
        }
        f.location = layout_.place(locationSlots_[t.process]);
        // An unstored location (mask 0) keeps target 0, so writing it in successor() leaves the
        // word as it was. Otherwise the target is stored as its offset from the field's low end:
        // low 1 and target 3 store 2, shifted into place.
        f.target = f.location.mask ? static_cast<std::uint64_t>(t.target - f.location.low) << f.location.shift : 0;
        fast_.push_back(std::move(f));
    }
    auto addCandidates = [&](const std::vector<std::uint32_t>& out) {
        for (std::uint32_t t : out) {
            // boundsBegin is taken before anything is appended. A guard that is not bounds-only
            // appends nothing, so begin equals end and candidate() goes straight to the Evaluator.
            Candidate c{t, static_cast<std::uint32_t>(bounds_.size()), 0, plans_[t].boundsOnly};
            // Only a guard that is all bounds is checked by them: any other
            // runs whole, left to right, and faults where the model
            // checker's would.
            if (c.boundsOnly) bounds_.insert(bounds_.end(), plans_[t].bounds.begin(), plans_[t].bounds.end());
            c.boundsEnd = static_cast<std::uint32_t>(bounds_.size());
            candidates_.push_back(c);
        }
    };
    // A process whose location variable is never assigned stays in its initial location, so only
    // that location's transitions are candidates, checked in every state.
    for (const Process& p : model.processes)
        if (!model.variables[p.locationVariable].assigned) addCandidates(p.outgoing[p.initial]);
    stayingEnd_ = static_cast<std::uint32_t>(candidates_.size());
    for (std::size_t i = 0; i < model.processes.size(); ++i) {
        const Process& p = model.processes[i];
        // Every process gets a firstLocation_ entry, so it is indexed by process number; a staying
        // process adds no candidatesFrom_ entries.
        firstLocation_.push_back(static_cast<std::uint32_t>(candidatesFrom_.size()));
        if (!model.variables[p.locationVariable].assigned) continue;
        moving_.push_back(static_cast<std::uint32_t>(i));
        for (const std::vector<std::uint32_t>& out : p.outgoing) {
            // There is one start per location, in location order, so a location's candidates end
            // where the next entry begins.
            candidatesFrom_.push_back(static_cast<std::uint32_t>(candidates_.size()));
            addCandidates(out);
        }
    }
    // This closing entry marks the end of the last moving process's last location.
    candidatesFrom_.push_back(static_cast<std::uint32_t>(candidates_.size()));
    refuseUnstorable(model);
}

ExactSearch::~ExactSearch() = default;

// Each bound is an inclusive [low, high] on an int slot, and a bounds-only guard passes when all
// of them hold, including when there are none. Any other guard runs in full, and an
// EvaluationError becomes a Failure naming this transition and state.
bool ExactSearch::candidate(const Candidate& c, const std::int32_t* ints, const double* doubles) {
    const Bound* b = bounds_.data() + c.boundsBegin;
    const Bound* end = bounds_.data() + c.boundsEnd;
    for (; b < end; ++b)
        if (ints[b->slot] < b->low || ints[b->slot] > b->high) return false;
    if (c.boundsOnly) return true;
    const Transition& tr = model_.transitions[c.transition];
    try {
        return evaluator_.holds(tr.guard, ints, doubles);
    } catch (const EvaluationError& e) {
        evaluationFailure(tr, tr.guard.where, ints, e.what());
    }
}

bool ExactSearch::enabled(const std::int32_t* ints) {
    enabled_.clear();
    // Only int slots are fired and packed, so the initial state's doubles serve every state.
    const double* doubles = initial_.doubles.data();
    // Processes in file order, as the model lists them: those that never
    // move and those that do are interleaved back into that order by the
    // transitions' own indexes, which follow the file.
    for (std::uint32_t i = 0; i < stayingEnd_; ++i)
        if (candidate(candidates_[i], ints, doubles)) enabled_.push_back(candidates_[i].transition);
    std::size_t staying = enabled_.size();
    for (std::uint32_t p : moving_) {
        // The stored location is the location's index, since fire() writes t.target there. With
        // firstLocation_ 4 and location 2, the candidates run from candidatesFrom_[6] to
        // candidatesFrom_[7].
        std::size_t at = firstLocation_[p] + static_cast<std::size_t>(ints[locationSlots_[p]]);
        for (std::uint32_t i = candidatesFrom_[at], end = candidatesFrom_[at + 1]; i < end; ++i)
            if (candidate(candidates_[i], ints, doubles)) enabled_.push_back(candidates_[i].transition);
    }
    // The list is sorted only when both groups added transitions. For example, staying [0,1,4]
    // followed by moving [2,3] becomes [0,1,2,3,4].
    if (staying != 0 && staying != enabled_.size()) std::sort(enabled_.begin(), enabled_.end());
    return !enabled_.empty();
}

void ExactSearch::successor(std::uint32_t t, const std::int32_t* ints, const std::uint64_t* from, std::uint64_t* into,
                             std::vector<std::int32_t>& scratch) {
    // The fast path copies the packed source and overwrites each updated field with the new
    // value's offset from its low end. Every value is computed from the source ints. A value
    // outside the layout's [low, high] clears fits but is still written, masked to its field.
    if (plans_[t].updatesOnly) {
        const FastTransition& f = fast_[t];
        std::size_t words = layout_.words();
        for (std::size_t w = 0; w < words; ++w) into[w] = from[w];
        bool fits = true;
        for (const FastUpdate& u : f.updates) {
            std::int64_t value = u.add ? static_cast<std::int64_t>(ints[u.slot]) + u.value : u.value;
            fits = fits && value >= u.low && value <= u.high;
            into[u.place.word] = (into[u.place.word] & ~(u.place.mask << u.place.shift)) |
                                 ((static_cast<std::uint64_t>(value - u.place.low) & u.place.mask) << u.place.shift);
        }
        // Only when every value fits is the location written and the word kept; otherwise the slow
        // path below packs `into` again.
        if (fits) {
            into[f.location.word] = (into[f.location.word] & ~(f.location.mask << f.location.shift)) | f.target;
            return;
        }
        // Beyond the stored range: the slow path reports the fault.
    }
    const Transition& tr = model_.transitions[t];
    // The slow path fires on a full copy of the source ints and packs the result.
    scratch.assign(ints, ints + model_.intSlots);
    fire(tr, ints, scratch.data());
    layout_.pack(scratch.data(), into);
}

void ExactSearch::fire(const Transition& t, const std::int32_t* from, std::int32_t* ints) {
    const Process& p = model_.processes[t.process];
    const double* doubles = initial_.doubles.data();
    // Assignments run in order on `ints`, so a later one sees what an earlier one wrote; `from`
    // keeps the source state only for the error message.
    for (const Assignment& a : t.assignments) {
        const Variable& v = model_.variables[a.variable];
        std::int64_t value;
        try {
            value = evaluator_.integer(a.value, ints, doubles);
        } catch (const EvaluationError& e) {
            evaluationFailure(t, a.where, from, e.what());
        }
        // A value outside the declared range is a model error and raises a Failure. A value inside
        // that range that the layout cannot store is a logic_error from the range analysis.
        if (value < v.low || value > v.high)
            evaluationFailure(t, a.where, from,
                              "the value " + std::to_string(value) + " assigned to " + v.name + " is outside its range [" +
                                  std::to_string(v.low) + "," + std::to_string(v.high) + "]");
        if (!layout_.fits(v.slot, value))
            throw std::logic_error("the range analysis missed the value " + std::to_string(value) + " of " + v.name);
        ints[v.slot] = static_cast<std::int32_t>(value);
    }
    ints[model_.variables[p.locationVariable].slot] = static_cast<std::int32_t>(t.target);
}

void ExactSearch::evaluationFailure(const Transition& t, const char* where, const std::int32_t* ints,
                                     const std::string& what) const {
    throw Failure(FailureCause::Content,
                  what + " (process " + processTitle(model_.processes[t.process]) + ", transition " + describeTransition(model_, t) +
                      ", in the state " + describeState(model_, ints, true) + ")",
                  where);
}

std::vector<Step> ExactSearch::path(const StateQueue& states, const std::vector<std::uint32_t>& parents, std::uint32_t last) {
    // Parent indexes lead from `last` back to 0, the initial state. Parents 5→2 and 2→0 give the
    // chain [5,2,0], which is replayed as 2 and then 5.
    std::vector<std::uint32_t> chain{last};
    while (chain.back() != 0) chain.push_back(parents[chain.back()]);
    Packed probe(layout_);
    std::vector<Step> steps;
    std::vector<std::int32_t> ints = initial_.ints, next;
    steps.push_back(Step{-1, initial_});
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        // The transition that led there: the first enabled one whose
        // successor is that state.
        const std::uint8_t* wanted = states.at(chain[i]);
        enabled(ints.data());
        std::vector<std::uint32_t> candidates = enabled_;
        // Each transition enabled in the parent is fired, packed and compared byte for byte with
        // the stored state. The first match becomes the step, and its ints become the next parent.
        for (std::uint32_t t : candidates) {
            next = ints;
            fire(model_.transitions[t], ints.data(), next.data());
            layout_.pack(next.data(), probe.words.data());
            if (std::memcmp(probe.words.data(), wanted, layout_.bytes()) != 0) continue;
            ints = next;
            Step step{static_cast<int>(t), initial_};
            step.state.ints = ints;
            steps.push_back(std::move(step));
            break;
        }
    }
    return steps;
}

State ExactSearch::stateOf(const std::uint64_t* words) const {
    // Starting from the initial state keeps its doubles; only the ints are replaced.
    State s = initial_;
    layout_.unpack(words, s.ints.data());
    return s;
}

bool ExactSearch::formulaHolds(const Program& formula, bool negate, const std::int32_t* ints, bool deadlocked) {
    // The deadlock flag is set before the formula runs. With negate true, the result asks whether
    // the formula is false.
    evaluator_.setDeadlocked(deadlocked);
    try {
        return evaluator_.holds(formula, ints, initial_.doubles.data()) != negate;
    } catch (const EvaluationError& e) {
        throw Failure(FailureCause::Content,
                      std::string(e.what()) + " in the query, in the state " + describeState(model_, ints, true),
                      formula.where);
    }
}

SearchResult ExactSearch::search(const Program& goal, bool negate, std::size_t maxStates, bool witness, SearchLoop loop) {
    SearchResult result;
    SearchSpace space(layout_, witness);
    // The budget is clamped to between 1 and maxStateBudget, so 0 still stores the initial state.
    maxStates = std::min(std::max<std::size_t>(maxStates, 1), maxStateBudget);
    try {
        // One word more than the state: the queue may read a whole word.
        std::vector<std::uint64_t> words(layout_.words() + 1, 0);
        layout_.pack(initial_.ints.data(), words.data());
        // The initial state is added first with parent 0, so path() ends its parent chain there.
        space.add(words.data(), space.seen.hash(words.data()), 0);
        if (loop != SearchLoop::General && packedLoop(goal))
            searchPacked(*this, goal, negate, maxStates, space, result);
        else searchGeneral(goal, negate, maxStates, space, result);
    } catch (const std::bad_alloc&) {
        result = SearchResult{};
        result.outOfMemory = true;
    }
    result.states = space.seen.size();
    result.memoryBytes = space.memoryBytes();
    return result;
}

void ExactSearch::searchGeneral(const Program& goal, bool negate, std::size_t maxStates, SearchSpace& space,
                                 SearchResult& result) {
    VisitedSet& seen = space.seen;
    StateQueue& queue = space.queue;
    Packed source(layout_);
    std::vector<std::int32_t> current = initial_.ints, scratch;
    std::vector<std::uint64_t> batch, hashes;
    while (!queue.empty()) {
        std::size_t next = queue.pop(source.words.data());
        layout_.unpack(source.words.data(), current.data());
        // Guards first only when the goal asks about deadlock: a goal
        // that holds needs no successors.
        bool any = goal.readsDeadlock ? enabled(current.data()) : true;
        if (formulaHolds(goal, negate, current.data(), !any)) {
            result.found = true;
            result.stop = stateOf(source.words.data());
            if (space.witness) result.witness = path(queue, space.parents, static_cast<std::uint32_t>(next));
            return;
        }
        if (!goal.readsDeadlock) any = enabled(current.data());
        if (!any) continue;
        // All successors first, their table places asked for, then the
        // inserts: one wait for memory instead of one per successor.
        std::size_t n = enabled_.size(), words = layout_.words() + 1;
        if (batch.size() < n * words) batch.resize(n * words);
        if (hashes.size() < n) hashes.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            std::uint64_t* into = batch.data() + k * words;
            // The spare word past each state is cleared, so successors differ only in their state
            // words.
            into[words - 1] = 0;
            successor(enabled_[k], current.data(), source.words.data(), into, scratch);
            hashes[k] = seen.hash(into);
            seen.prefetch(hashes[k]);
        }
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint64_t* state = batch.data() + k * words;
            // Full: a state seen before is fine, a new one ends the search undecided.
            if (seen.size() >= maxStates && !seen.contains(state)) {
                result.stop = stateOf(state);
                return;
            }
            // add reuses the hash computed above and records `next` as the parent that path()
            // follows.
            space.add(state, hashes[k], next);
        }
    }
    // The queue emptied within the budget and without a goal state, so every reachable state was
    // examined.
    result.exhausted = true;
}

bool ExactSearch::holdsInitially(const Program& formula) {
    std::vector<std::int32_t> ints = initial_.ints;
    // The enabled transitions are found here only to tell whether the initial state is deadlocked.
    bool any = enabled(ints.data());
    return formulaHolds(formula, false, ints.data(), !any);
}

}  // namespace quorvel::verify
