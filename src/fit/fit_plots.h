// The fit's plots, drawn by gnuplot (SVG, or PNG for a path ending in
// .png): the waterfall of the starts, the data against the fitted model,
// and the profiles.
#pragma once

#include <string>
#include <vector>

#include "fit/fit_problem.h"
#include "fit/optimiser.h"
#include "fit/profile_likelihood.h"

namespace quorvel::fit {

struct PlotContext {
    std::string gnuplot = "gnuplot";
    std::string network;  // the network's name, for titles
};

// Throws Failure (Output) naming the path when gnuplot cannot draw it or
// the file cannot be written; the path then stays as it was.
void plotWaterfall(const PlotContext& context, const std::string& path, const std::vector<StartResult>& starts);
void plotFit(const PlotContext& context, const std::string& path, const FitProblem& problem,
             const std::vector<ConditionCurve>& curves, const Evaluation& best);
void plotProfiles(const PlotContext& context, const std::string& path, const FitProblem& problem,
                  const std::vector<Profile>& profiles, double bestValue);

}  // namespace quorvel::fit
