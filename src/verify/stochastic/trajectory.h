// What one run records of the watched expressions: a row of every
// expression's value at time 0, after each firing that changed one of them,
// and at the end of the run.
#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::stochastic {

struct Trajectory {
    std::size_t width = 0;       // the number of expressions
    std::vector<double> times;   // one per row, not decreasing
    std::vector<double> values;  // row after row, `width` values each

    std::size_t rows() const { return times.size(); }
    const double* row(std::size_t r) const { return values.data() + r * width; }
    void add(double time, const double* row) {
        times.push_back(time);
        values.insert(values.end(), row, row + width);
    }
};

}  // namespace quorvel::stochastic
