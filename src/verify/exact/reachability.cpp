#include "verify/exact/reachability.h"

#include "verify/exact/exact_search.h"

namespace quorvel::verify {

Reachability::Reachability(const Model& model) : search_(std::make_unique<ExactSearch>(model)) {}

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
