/*
 * Marks each transition whose firing can change a watched expression: one that assigns a variable
 * some expression reads or moves a process whose location is read. When any expression reads the
 * deadlock flag, every transition is marked.
 */
#include "verify/stochastic/watch_index.h"

namespace quorvel::stochastic {

WatchIndex::WatchIndex(const verify::Model& model, const std::vector<verify::Program>& watched)
    : changes_(model.transitions.size(), 0) {
    // One flag per variable, set for each variable any watched program reads.
    std::vector<char> read(model.variables.size(), 0);
    bool deadlock = false;
    for (const verify::Program& p : watched) {
        // Whether a state is a deadlock can change with any firing.
        deadlock = deadlock || p.readsDeadlock;
        for (std::uint32_t v : p.reads) read[v] = 1;
    }
    for (std::size_t t = 0; t < model.transitions.size(); ++t) {
        const verify::Transition& transition = model.transitions[t];
        bool changes = deadlock || read[model.processes[transition.process].locationVariable];
        for (const verify::Assignment& a : transition.assignments) changes = changes || read[a.variable];
        changes_[t] = changes;
    }
}

}  // namespace quorvel::stochastic
