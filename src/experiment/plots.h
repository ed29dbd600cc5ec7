// The experiment's plots, drawn by gnuplot: the time courses (one panel
// per observable, every condition's mean and 5-95% band, measured data as
// points with error bars) and, for a scan, a dose-response plot per
// scanned value (the final level against the value).
#pragma once

#include <string>
#include <vector>

#include "experiment/experiment_result.h"

namespace quorvel::experiment {

// A measured value, in model time, with its standard deviation (0: none).
struct MeasuredPoint {
    double time = 0;
    double value = 0;
    double sd = 0;
};

// One condition's measurements of one observable, or every condition's.
struct MeasuredSeries {
    std::size_t condition = 0;
    bool everyCondition = false;  // a wide table's: compared with every condition, drawn once
    std::size_t observable = 0;
    std::vector<MeasuredPoint> points;
};

enum class Drawing { Svg, Png };

// The series' colours (colour-blind safe, twelve before one repeats).
const char* seriesColour(std::size_t series);

// The gnuplot scripts; they draw on gnuplot's standard output.
std::string timeCourseScript(const ExperimentResult& result, const std::vector<MeasuredSeries>& data, Drawing drawing);
std::string doseResponseScript(const ExperimentResult& result, std::size_t scanned, Drawing drawing);

// The scanned values of the result's conditions, in the order of the
// first condition's scan.
std::vector<std::string> scannedNames(const ExperimentResult& result);

// Whether `program` can be started (found in PATH or at its path).
bool canRun(const std::string& program);

// Runs gnuplot on `script` into the file at `path`, written whole or not
// at all. Throws an Output failure naming the plot when gnuplot is
// missing or fails.
void drawPlot(const std::string& gnuplot, const std::string& script, const std::string& path, const std::string& name);

}  // namespace quorvel::experiment
