#include "verify/stochastic/dependency_index.h"

#include <algorithm>

namespace quorvel::stochastic {

DependencyIndex::DependencyIndex(const verify::Model& model) : after_(model.transitions.size()) {
    // readers[v]: the processes one of whose rates reads variable v.
    std::vector<std::vector<std::uint32_t>> readers(model.variables.size());
    for (std::uint32_t p = 0; p < model.processes.size(); ++p) {
        for (const verify::Location& location : model.processes[p].locations) {
            for (std::uint32_t v : location.rate.reads) {
                auto& list = readers[v];
                if (list.empty() || list.back() != p) list.push_back(p);
            }
        }
    }
    for (std::size_t t = 0; t < model.transitions.size(); ++t) {
        const verify::Transition& transition = model.transitions[t];
        std::vector<std::uint32_t>& after = after_[t];
        after.push_back(transition.process);
        for (const verify::Assignment& assignment : transition.assignments) {
            const auto& list = readers[assignment.variable];
            after.insert(after.end(), list.begin(), list.end());
        }
        // A rate that reads the process's own location (P.name in a rate).
        const auto& own = readers[model.processes[transition.process].locationVariable];
        after.insert(after.end(), own.begin(), own.end());
        std::sort(after.begin(), after.end());
        after.erase(std::unique(after.begin(), after.end()), after.end());
    }
}

}  // namespace quorvel::stochastic
