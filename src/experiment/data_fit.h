// How far the simulated mean is from measured data: per condition and
// observable, at the measured times themselves (which the runs sample
// besides the grid), the sum of squares and, where every point has a
// standard deviation, chi-square (the squares weighted by 1 / sd^2).
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <vector>

#include "experiment/experiment_result.h"
#include "experiment/plots.h"

namespace quorvel::experiment {

struct DataFit {
    std::size_t condition = 0;
    std::size_t observable = 0;
    std::size_t points = 0;
    double sumSquares = 0;
    std::optional<double> chiSquare;  // when every point has sd > 0
};

// The sampling times: the grid and every measured time within the
// horizon, increasing, each once; `points` becomes the grid's indices
// among them.
std::vector<double> samplingTimes(const std::vector<double>& grid, const std::vector<MeasuredSeries>& data,
                                  std::vector<std::size_t>& points);

// `times` are the sampling times the statistics were taken at.
std::vector<DataFit> fitData(const ExperimentResult& result, const std::vector<double>& times,
                             const std::vector<MeasuredSeries>& data);

// fit.tsv: condition, observable, points, sum_squares, chi2.
void writeFit(std::ostream& out, const ExperimentResult& result, const std::vector<DataFit>& fits);

}  // namespace quorvel::experiment
