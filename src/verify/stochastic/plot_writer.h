// Renders runs as a plot with gnuplot: one step line per expression for a
// single run, the mean with its 5-95% band for several.
#pragma once

#include <string>
#include <vector>

#include "verify/stochastic/band.h"
#include "verify/stochastic/trajectory.h"

namespace quorvel::stochastic {

enum class PlotFormat { Svg, Png };

// The format named by the file's extension (.svg or .png, any case);
// anything else is a usage failure.
PlotFormat plotFormat(const std::string& path);

struct PlotRequest {
    std::string path;
    std::string title;                // the model's name and the query
    std::vector<std::string> names;   // one legend entry per expression
    double horizon = 0;
    std::string gnuplot = "gnuplot";  // the program, looked up in PATH
};

// Each throws an Output failure when gnuplot is missing (naming the Debian
// package that has it) or fails, or the plot cannot be written whole; the
// file at `path` is then as it was.
void plotRun(const PlotRequest& request, const Trajectory& run);
void plotBand(const PlotRequest& request, const Band& band, std::size_t runs);

}  // namespace quorvel::stochastic
