#include "verify/stochastic/dependency_index.h"

#include <algorithm>

namespace quorvel::stochastic {
namespace {

void addReader(std::vector<std::uint32_t>& list, std::uint32_t p) {
    if (list.empty() || list.back() != p) list.push_back(p);
}

}  // namespace

std::vector<std::vector<std::uint32_t>> processesAfter(const verify::Model& model, bool guards,
                                                       const std::vector<bool>& among) {
    // readers[v]: the processes that read variable v.
    std::vector<std::vector<std::uint32_t>> readers(model.variables.size());
    for (std::uint32_t p = 0; p < model.processes.size(); ++p) {
        if (!among[p]) continue;
        const verify::Process& process = model.processes[p];
        for (std::size_t l = 0; l < process.locations.size(); ++l) {
            for (std::uint32_t v : process.locations[l].rate.reads) addReader(readers[v], p);
            if (!guards) continue;
            for (std::uint32_t t : process.outgoing[l])
                for (std::uint32_t v : model.transitions[t].guard.reads) addReader(readers[v], p);
        }
    }
    std::vector<std::vector<std::uint32_t>> after(model.transitions.size());
    for (std::size_t t = 0; t < model.transitions.size(); ++t) {
        const verify::Transition& transition = model.transitions[t];
        std::vector<std::uint32_t>& list = after[t];
        if (among[transition.process]) list.push_back(transition.process);
        for (const verify::Assignment& assignment : transition.assignments) {
            const auto& r = readers[assignment.variable];
            list.insert(list.end(), r.begin(), r.end());
        }
        // A rate that reads the process's own location (P.name in a rate).
        const auto& own = readers[model.processes[transition.process].locationVariable];
        list.insert(list.end(), own.begin(), own.end());
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return after;
}

}  // namespace quorvel::stochastic
