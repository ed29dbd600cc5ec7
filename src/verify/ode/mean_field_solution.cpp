/*
 * Solves a model's mean-field ODE at the requested times and lays the result out as a table with
 * one column per int variable of the model, in the model's order. Variables the ODE carries are
 * read from the trajectory, whose rows hold field.size() levels each. Every other int variable
 * keeps its initial value in every row.
 */
#include "verify/ode/mean_field_solution.h"

namespace quorvel::ode {

// A linear scan, so with duplicate names the first column wins.
int OdeSolution::column(const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// Compiles the MeanField anew on each call; the other overload lets a caller reuse one.
OdeSolution solveMeanField(const verify::Model& model, const std::vector<double>& times, const OdeOptions& options) {
    return solveMeanField(model, MeanField(model), times, options);
}

OdeSolution solveMeanField(const verify::Model& model, const MeanField& field, const std::vector<double>& times,
                           const OdeOptions& options) {
    const OdeTrajectory trajectory = solveOde(field, field.initial(), times, options);
    OdeSolution out;
    out.times = times;
    out.statistics = trajectory.statistics;
    // Where each column's level comes from: the ODE's y, or its initial value.
    std::vector<int> fromState;
    std::vector<double> constant;
    // Maps a model variable to its place in the ODE's y, or -1 when the ODE does not carry it:
    // with ODE variables {3, 7}, stateOf[3] is 0 and stateOf[7] is 1.
    std::vector<int> stateOf(model.variables.size(), -1);
    for (std::size_t i = 0; i < field.variables().size(); ++i) stateOf[field.variables()[i]] = static_cast<int>(i);
    for (std::uint32_t v = 0; v < model.variables.size(); ++v) {
        const verify::Variable& variable = model.variables[v];
        if (variable.kind != verify::VariableKind::Int) continue;
        out.names.push_back(variable.name);
        out.variables.push_back(v);
        fromState.push_back(stateOf[v]);
        constant.push_back(variable.initial);
    }
    const std::size_t n = field.size();
    out.levels.reserve(times.size() * out.names.size());
    // Rows are filled time by time: with n = 2, variable 7's column at t = 1 reads
    // trajectory.levels[1 * 2 + 1].
    for (std::size_t t = 0; t < times.size(); ++t)
        for (std::size_t c = 0; c < out.names.size(); ++c)
            out.levels.push_back(fromState[c] >= 0 ? trajectory.levels[t * n + static_cast<std::size_t>(fromState[c])]
                                                   : constant[c]);
    return out;
}

}  // namespace quorvel::ode
