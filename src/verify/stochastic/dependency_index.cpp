/*
 * Builds a flat table of reader processes: one block per variable, holding the selected processes
 * whose rates (and, with guards, guards) read it, then one single entry per process. The
 * constructor counts the readers, turns the counts into offsets by a prefix sum, then fills the
 * blocks. rangesAfter maps a transition to ranges of this table, and countAfter and processesAfter
 * both go through it. The model is held by reference and must outlive the index.
 */
#include "verify/stochastic/dependency_index.h"

#include <algorithm>

namespace quorvel::stochastic {

DependencyIndex::DependencyIndex(const verify::Model& model, bool guards, const std::vector<bool>& among)
    : model_(model), among_(among) {
    // Counted first, then filled: two passes over the programs, no list
    // per variable.
    const std::size_t variables = model.variables.size();
    // last[v] is the process noted last for v. One process's locations and guards are visited
    // together, so this drops repeated reads within a process, and each (variable, process) pair
    // is counted and filled once.
    std::vector<std::uint32_t> last(variables, UINT32_MAX);
    start_.assign(variables + 1, 0);
    auto visit = [&](auto&& note) {
        for (std::uint32_t p = 0; p < model.processes.size(); ++p) {
            if (!among[p]) continue;
            const verify::Process& process = model.processes[p];
            for (std::size_t l = 0; l < process.locations.size(); ++l) {
                for (std::uint32_t v : process.locations[l].rate.reads) note(v, p);
                if (!guards) continue;
                for (std::uint32_t t : process.outgoing[l])
                    for (std::uint32_t v : model.transitions[t].guard.reads) note(v, p);
            }
        }
    };
    visit([&](std::uint32_t v, std::uint32_t p) {
        if (last[v] == p) return;
        last[v] = p;
        // Counts go one slot ahead, so after the prefix sum start_[v] is where v's block begins:
        // counts 2, 0, 3 give start_ 0, 2, 2, 5.
        ++start_[v + 1];
    });
    for (std::size_t v = 0; v < variables; ++v) start_[v + 1] += start_[v];
    self_ = start_[variables];
    // Single entries are made for every process, selected or not; rangesAfter only uses those of
    // selected processes.
    processes.resize(self_ + model.processes.size());
    // The second pass must drop exactly the repeats the first pass dropped, or the blocks would
    // not be filled to their counted size.
    std::fill(last.begin(), last.end(), UINT32_MAX);
    // fill[v] is the next free slot in v's block. The second pass visits in the same order as the
    // first, so each block ends exactly at start_[v + 1].
    std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
    visit([&](std::uint32_t v, std::uint32_t p) {
        if (last[v] == p) return;
        last[v] = p;
        processes[fill[v]++] = p;
    });
    for (std::uint32_t p = 0; p < model.processes.size(); ++p) processes[self_ + p] = p;
}

void DependencyIndex::rangesAfter(std::uint32_t t, std::vector<ReaderRange>& into) const {
    const verify::Transition& transition = model_.transitions[t];
    auto add = [&](std::uint32_t begin, std::uint32_t end) {
        // Empty ranges are left out, so a variable that no selected process reads adds nothing.
        if (begin != end) into.push_back({begin, end});
    };
    if (among_[transition.process]) add(self_ + transition.process, self_ + transition.process + 1);
    for (const verify::Assignment& a : transition.assignments) add(start_[a.variable], start_[a.variable + 1]);
    // A rate that reads the process's own location (P.name in a rate).
    const std::uint32_t own = model_.processes[transition.process].locationVariable;
    add(start_[own], start_[own + 1]);
}

std::size_t DependencyIndex::countAfter(std::uint32_t t) const {
    std::vector<ReaderRange> ranges;
    rangesAfter(t, ranges);
    std::size_t n = 0;
    // A process that lies in several ranges is counted once per range, so this is an upper bound
    // on the union.
    for (const ReaderRange& r : ranges) n += r.end - r.begin;
    return n;
}

void DependencyIndex::processesAfter(std::uint32_t t, std::vector<std::uint32_t>& into) const {
    std::vector<ReaderRange> ranges;
    rangesAfter(t, ranges);
    const std::size_t from = into.size();
    for (const ReaderRange& r : ranges) into.insert(into.end(), processes.begin() + r.begin, processes.begin() + r.end);
    // Only the newly appended part is sorted and deduplicated; whatever into held before is left
    // untouched.
    std::sort(into.begin() + static_cast<std::ptrdiff_t>(from), into.end());
    into.erase(std::unique(into.begin() + static_cast<std::ptrdiff_t>(from), into.end()), into.end());
}

}  // namespace quorvel::stochastic
