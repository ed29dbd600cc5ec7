// Which processes a firing can concern: those whose rate, in any of their
// locations, reads a variable the transition assigns, and its own process
// (its location may change); and, for the enabledness check, those whose
// rate or one of whose guards reads such a variable.
//
// Kept per variable (the processes that read it), not per transition: a
// reactant read by N processes and changed by N transitions costs N, where
// a list per transition would cost N * N. A transition whose few
// dependents fit in a short list also gets that list, sorted, which the
// runs read in one go.
#pragma once

#include <cstdint>
#include <vector>

#include "verify/model/model.h"

namespace quorvel::stochastic {

// A range of DependencyIndex::processes.
struct ReaderRange {
    std::uint32_t begin;
    std::uint32_t end;
};

class DependencyIndex {
public:
    // `guards` adds the readers of guards; only the processes for which
    // `among[p]` is true are counted.
    DependencyIndex(const verify::Model& model, bool guards, const std::vector<bool>& among);

    // The ranges whose union is what a firing of `transition` concerns
    // (a process may be in more than one), appended to `into`.
    void rangesAfter(std::uint32_t transition, std::vector<ReaderRange>& into) const;
    // At most how many processes those ranges hold together.
    std::size_t countAfter(std::uint32_t transition) const;
    // Their union, ascending and without repeats, appended to `into`.
    void processesAfter(std::uint32_t transition, std::vector<std::uint32_t>& into) const;

    // Every range refers into this.
    std::vector<std::uint32_t> processes;

private:
    const verify::Model& model_;
    std::vector<bool> among_;
    // Variable v's readers are processes[start_[v], start_[v + 1]); process
    // p alone is processes[self_ + p].
    std::vector<std::uint32_t> start_;
    std::uint32_t self_ = 0;
};

}  // namespace quorvel::stochastic
