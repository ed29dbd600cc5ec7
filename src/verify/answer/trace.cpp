/*
 * Prints a witness path as indented text: a header with the step count, then one line per step
 * naming the initial state or the firing process, each followed by the state it leads to.
 */
#include "verify/answer/trace.h"

#include "verify/model/state_text.h"

namespace quorvel::verify {

void printTrace(std::ostream& out, const Model& model, const std::vector<Step>& steps) {
    // The first step is the initial state, so a path of k steps holds k + 1 entries; an empty path
    // reports 0.
    std::size_t n = steps.empty() ? 0 : steps.size() - 1;
    out << "    Shortest path (" << n << (n == 1 ? " step" : " steps") << "):\n";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        out << "    ";
        // A negative transition index marks the initial state.
        if (s.transition < 0) {
            out << "initial";
        } else {
            const Transition& t = model.transitions[static_cast<std::size_t>(s.transition)];
            const Process& p = model.processes[t.process];
            out << i << ". " << processTitle(p);
            // The transition is spelled out only when the process title alone could not tell which
            // one fired.
            if (p.locations.size() > 1 || p.outgoing[t.source].size() > 1)
                out << " (" << describeTransition(model, t) << ")";
        }
        out << ": " << describeState(model, s.state.ints.data()) << '\n';
    }
}

}  // namespace quorvel::verify
