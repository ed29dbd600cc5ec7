// The generator of a model's chain over its reachable states, as compressed
// rows (4-byte column indexes), built in one pass over the states and
// transitions the exact engine enumerates. Row i holds the rates of the
// jumps out of state i (the state's number in the enumeration; 0 is the
// initial state): per process, its location's `exponentialrate` evaluated
// in the state (the model's own compiled program, as the runs evaluate
// it), split evenly over its enabled transitions. A jump back to the same
// state changes nothing and is left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "verify/exact/reachability.h"
#include "verify/model/model.h"
#include "verify/model/program.h"
#include "verify/stochastic/race_tables.h"

namespace quorvel::transient {

struct RateMatrix {
    std::vector<std::uint64_t> rowStart;  // states() + 1
    std::vector<std::uint32_t> column;
    std::vector<double> rate;
    std::vector<double> exit;             // each row's sum
    // The states where the goal holds: their rows are empty (absorbing).
    std::vector<std::uint8_t> goal;

    std::size_t states() const { return exit.size(); }
    std::size_t transitions() const { return column.size(); }
    std::size_t memoryBytes() const {
        return rowStart.capacity() * 8 + column.capacity() * 4 + rate.capacity() * 8 + exit.capacity() * 8 +
               goal.capacity();
    }
};

struct MatrixBuild {
    RateMatrix matrix;
    // The recorded expressions' values, state after state.
    std::vector<double> values;
    verify::Enumeration enumeration;  // exhausted: the matrix is whole
};

// With `goal`, the states where it holds (with `negate`, where it fails)
// are absorbing and the states beyond them not visited. Throws Failure
// (Content) where a run would: a rate that cannot be evaluated, is
// negative or not a number, or is positive while none of its process's
// transitions is enabled; and on an error in the goal.
// `tables` are the runs' own (RaceTables(model)): the rates are computed
// by the very code a run computes them with.
// With `recorded`, each of those programs (doubles) is evaluated in every
// state into MatrixBuild::values. `reuse` is a matrix whose memory is
// taken over (a previous build's): fresh pages cost more than the build
// at small sizes.
MatrixBuild buildRateMatrix(const verify::Model& model, const stochastic::RaceTables& tables,
                            verify::Reachability& states, const verify::Program* goal, bool negate,
                            std::size_t maxStates, const std::vector<verify::Program>* recorded = nullptr,
                            RateMatrix reuse = {});

}  // namespace quorvel::transient
