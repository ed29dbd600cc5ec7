// runs.csv (--csv): every run on the grid, one row per condition, run and
// grid time: condition,run,time,NODE1,NODE2,...
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "experiment/experiment_result.h"

namespace quorvel::experiment {

class RunsCsv {
public:
    // Writes the header.
    // The rows are the grid's `points` among the sampling `times`.
    RunsCsv(std::ostream& out, const std::vector<Observable>& observables, const std::vector<double>& times,
            const std::vector<std::size_t>& points, const TimeUnit& unit);
    // `values` as GridObserver::values.
    void write(const std::string& condition, std::uint64_t run, const std::vector<std::int32_t>& values);
    // The rows write() writes, into `rows` (cleared first), for a caller
    // that makes many runs' rows at once on several threads.
    void format(std::string& rows, const std::string& condition, std::uint64_t run,
                const std::vector<std::int32_t>& values) const;

private:
    std::ostream& out_;
    std::size_t width_;
    std::vector<std::size_t> points_;
    std::vector<std::string> times_;
    std::string row_;
};

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text);

}  // namespace quorvel::experiment
