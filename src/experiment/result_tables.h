// The tables an experiment writes: summary.tsv, readouts.tsv and the
// readouts as JSON. Numbers with six significant digits, times in the
// result's unit.
#pragma once

#include <ostream>
#include <string>

#include "experiment/experiment_result.h"

namespace quorvel::experiment {

// The header's name of the time column: "time", or "time_s" and the like
// when the unit has a symbol.
std::string timeColumn(const TimeUnit& unit);

void writeSummary(std::ostream& out, const ExperimentResult& result);
void writeReadouts(std::ostream& out, const ExperimentResult& result);
void writeReadoutsJson(std::ostream& out, const ExperimentResult& result);

// A number as the tables write it (%.6g; "nan", "inf" as such).
std::string tableNumber(double value);

}  // namespace quorvel::experiment
