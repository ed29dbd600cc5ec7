// simulate queries answered by the mean-field ODE (--simulator ode)
// instead of runs: one deterministic trajectory of continuous levels on a
// grid, said to be the ODE's; Pr queries are left unchecked, since the ODE
// gives no probabilities.
#pragma once

#include <cstddef>
#include <ostream>
#include <vector>

#include "verify/answer/query_reader.h"
#include "verify/model/model.h"
#include "verify/stochastic/run_options.h"

namespace quorvel::verify {

// The steps of the grid a trajectory is printed on (both ends included).
constexpr std::size_t meanFieldGridSteps = 200;

// Answers queries[index], a simulate or Pr query; a simulate query writes
// the CSV (`options.csvPath`, numbered as the runs number theirs) too.
// Throws Failure as solveMeanField does, at the process the ODE cannot
// take.
void answerByMeanField(const Model& model, const std::vector<Query>& queries, std::size_t index,
                       const stochastic::RunOptions& options, std::ostream& out);

}  // namespace quorvel::verify
