/*
 * Builds the one-line texts that diagnostics and traces print: a process's title with its
 * description in parentheses, a transition as process-qualified source and target locations, and a
 * state as space-separated locations and int or bool values, with doubles never shown.
 */
#include "verify/model/state_text.h"

namespace quorvel::verify {

std::string processTitle(const Process& p) {
    return p.description.empty() ? p.name : p.name + " (" + p.description + ")";
}

std::string describeTransition(const Model& model, const Transition& t) {
    const Process& p = model.processes[t.process];
    return p.name + "." + p.locations[t.source].name + " -> " + p.name + "." + p.locations[t.target].name;
}

std::string describeState(const Model& model, const std::int32_t* ints, bool all) {
    std::string text;
    for (const Variable& v : model.variables) {
        if (v.kind == VariableKind::Double) continue;
        if (v.kind == VariableKind::Location) {
            const Process& p = model.processes[static_cast<std::size_t>(v.process)];
            // Processes with fewer than two locations are left out; a location variable's value
            // indexes its process's locations.
            if (p.locations.size() < 2) continue;
            if (!text.empty()) text += ' ';
            text += p.name + "." + p.locations[static_cast<std::size_t>(ints[v.slot])].name;
            continue;
        }
        // Variables that no transition assigns are shown only when all is set.
        if (!all && !v.assigned) continue;
        if (!text.empty()) text += ' ';
        text += v.name + "=" + (v.kind == VariableKind::Bool ? (ints[v.slot] ? "true" : "false") : std::to_string(ints[v.slot]));
    }
    return text.empty() ? "(no variables)" : text;
}

}  // namespace quorvel::verify
