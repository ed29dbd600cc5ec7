// One state of a model, unpacked: the value of every variable and the
// location of every process, as the Evaluator reads them.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvel::verify {

struct State {
    std::vector<std::int32_t> ints;  // int and bool variables, process locations
    std::vector<double> doubles;

    bool operator==(const State& other) const { return ints == other.ints && doubles == other.doubles; }
};

}  // namespace quorvel::verify
