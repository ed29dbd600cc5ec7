// The door of the ODE stage: a model's mean-field ODE (mean_field.h)
// solved by CVODE (cvode_solver.h), every level at the requested times.
//
//   OdeSolution s = solveMeanField(model, {0, 50, 100, 200}, OdeOptions{});
//   s.level(2, s.column("ERK"))   // ERK's level at time 100
#pragma once

#include <string>
#include <vector>

#include "verify/model/model.h"
#include "verify/ode/cvode_solver.h"
#include "verify/ode/mean_field.h"

namespace quorvel::ode {

struct OdeSolution {
    std::vector<double> times;
    // Every int variable of the model ("ERK", "Reaction1.x" for a local),
    // in the model's order, those no reaction changes at their initial
    // value; indexes into Model::variables.
    std::vector<std::string> names;
    std::vector<std::uint32_t> variables;
    // levels[t * names.size() + v]
    std::vector<double> levels;
    OdeStatistics statistics;

    double level(std::size_t time, std::size_t column) const { return levels[time * names.size() + column]; }
    // The column of a variable by name, or -1.
    int column(const std::string& name) const;
};

// Throws Failure: for a process the ODE cannot take (at the process,
// naming it), when CVODE fails (its message), for times out of order.
OdeSolution solveMeanField(const verify::Model& model, const std::vector<double>& times, const OdeOptions& options);

// The same with the right-hand side compiled beforehand, for callers that
// solve one model several times.
OdeSolution solveMeanField(const verify::Model& model, const MeanField& field, const std::vector<double>& times,
                           const OdeOptions& options);

}  // namespace quorvel::ode
