/*
 * Explores the reachable states breadth-first from the initial one, numbering each new int vector
 * in the order it is found. For every state and every process with a positive rate, it records one
 * jump per enabled outgoing transition, each carrying an even share of the location's rate.
 * successor builds each target state by applying a transition's assignments to a copy of the state
 * and then moving the process's location variable.
 */
#include "state_graph.h"

#include <deque>
#include <stdexcept>

#include "verify/model/evaluator.h"

namespace quorvel::test {

std::vector<std::int32_t> successor(const verify::Model& model, const std::vector<std::int32_t>& ints,
                                    std::uint32_t t) {
    verify::Evaluator evaluator(model);
    const verify::Transition& transition = model.transitions[t];
    std::vector<std::int32_t> next = ints;
    for (const verify::Assignment& a : transition.assignments) {
        const verify::Variable& v = model.variables[a.variable];
        // Each value is evaluated against next, not ints, so a later assignment sees what earlier
        // ones in the same transition wrote.
        next[v.slot] = static_cast<std::int32_t>(evaluator.integer(a.value, next.data(), nullptr));
    }
    // The location moves only after all assignments, so they are evaluated while the process still
    // sits at its source location.
    next[model.variables[model.processes[transition.process].locationVariable].slot] =
        static_cast<std::int32_t>(transition.target);
    return next;
}

StateGraph buildStateGraph(const verify::Model& model, std::size_t maxStates) {
    verify::Evaluator evaluator(model);
    StateGraph graph;
    auto add = [&](const std::vector<std::int32_t>& ints) {
        // The new state's number is states.size() before the push, which is exactly its position
        // once push_back runs.
        auto [it, fresh] = graph.index.emplace(ints, graph.states.size());
        if (fresh) {
            // The limit is checked only for a new state, so revisits never throw. With maxStates
            // 5000, the 5001st distinct state throws.
            if (graph.states.size() >= maxStates) throw std::runtime_error("too many states for the oracle");
            graph.states.push_back(ints);
        }
        return it->second;
    };
    add(verify::initialState(model).ints);
    // states grows while this loop runs, so it acts as the search queue.
    for (std::size_t s = 0; s < graph.states.size(); ++s) {
        // The state is copied because push_back inside add may reallocate states and invalidate a
        // reference.
        const std::vector<std::int32_t> ints = graph.states[s];
        for (const verify::Process& p : model.processes) {
            const std::int32_t location = ints[model.variables[p.locationVariable].slot];
            const verify::Location& l = p.locations[static_cast<std::size_t>(location)];
            // An empty rate expression means rate 1. A rate of 0 or less leaves the process idle
            // in this state.
            const double rate = l.rate.empty() ? 1.0 : evaluator.real(l.rate, ints.data(), nullptr);
            if (rate <= 0) continue;
            std::vector<std::uint32_t> enabled;
            for (std::uint32_t t : p.outgoing[static_cast<std::size_t>(location)])
                if (evaluator.holds(model.transitions[t].guard, ints.data(), nullptr)) enabled.push_back(t);
            if (enabled.empty()) throw std::runtime_error("a positive rate without an enabled transition");
            for (std::uint32_t t : enabled) {
                const std::size_t to = add(successor(model, ints, t));
                // Rate 3 with two enabled transitions gives two jumps of 1.5 each. Two transitions
                // reaching the same state stay separate jumps.
                graph.jumps.push_back({s, to, rate / static_cast<double>(enabled.size())});
            }
        }
    }
    return graph;
}

}  // namespace quorvel::test
