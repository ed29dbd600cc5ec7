/*
 * Reachability is a thin front for an ExactSearch it owns through a unique pointer: each query,
 * and the stored state's size, is passed straight to it. refuseUnstorable walks every assignment
 * of every transition and throws at the first one whose variable is a double, citing that
 * assignment's location.
 */
#include "verify/exact/reachability.h"

#include "base/failure.h"
#include "verify/exact/exact_search.h"

namespace quorvel::verify {

// Checked in transition order, then assignment order; a model with no double assignment returns
// with no effect.
void refuseUnstorable(const Model& model) {
    for (const Transition& t : model.transitions)
        for (const Assignment& a : t.assignments)
            if (model.variables[a.variable].kind == VariableKind::Double)
                throw Failure(FailureCause::Content,
                              "the exact engine stores no doubles: assigning the double " + model.variables[a.variable].name +
                                  " on a transition is not supported (the model checker's symbolic engine excludes it too)",
                              a.where);
}

Reachability::Reachability(const Model& model) : search_(std::make_unique<ExactSearch>(model)) {}

// Defaulted here, where ExactSearch is a complete type, as the unique pointer's deleter needs it.
Reachability::~Reachability() = default;

SearchResult Reachability::search(const Program& goal, bool negate, std::size_t maxStates, bool witness,
                                  SearchLoop loop) {
    return search_->search(goal, negate, maxStates, witness, loop);
}

bool Reachability::holdsInitially(const Program& formula) { return search_->holdsInitially(formula); }

Enumeration Reachability::enumerate(std::size_t maxStates, StateVisitor& visitor) {
    return search_->enumerate(maxStates, visitor);
}

bool Reachability::packedLoop(const Program& goal) const { return search_->packedLoop(goal); }

std::size_t Reachability::stateBytes() const { return search_->layout().bytes(); }

std::size_t Reachability::stateBits() const { return search_->layout().bits(); }

}  // namespace quorvel::verify
