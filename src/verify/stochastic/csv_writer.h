// Runs as CSV rows `run,time,e1,e2,...`, one row per recorded change,
// written run by run as they are finished so that the whole set never has
// to be held.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "verify/stochastic/trajectory.h"

namespace quorvel::stochastic {

class CsvWriter {
public:
    // Writes the header line. Names are quoted where CSV needs it.
    CsvWriter(std::ostream& out, const std::vector<std::string>& names);

    // `run` counts from 0, as the results print it.
    void write(std::size_t run, const Trajectory& trajectory);

private:
    std::ostream& out_;
    std::string line_;
};

}  // namespace quorvel::stochastic
