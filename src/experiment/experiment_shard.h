// The records of an experiment's shard (docs/cluster.md): per condition,
// in the conditions' order, the runs of the shard's block on the grid
// when the job writes runs.csv, then the block's counts of levels.
//   {"condition":C,"run":i,"values":[...]}   per run i of the block, with --csv
//   {"condition":C,"name":NAME,"runs":R,"begin":B,"end":E,"firings":F,
//    "cells":[[LEVEL,COUNT,...],...],"maxima":[[LEVEL,COUNT,...],...]}
// A cell is a grid point's histogram of one observable's levels (point
// after point, the observables in each), a maximum the histogram of each
// run's largest level. Counts are whole numbers, so the shards' add up to
// the one-machine job's in any order, and every mean, sd and quantile
// drawn from them is the same to the bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/shard.h"
#include "experiment/condition_runs.h"

namespace quorvel::experiment {

// Each appends one record, without its newline, to `line` (cleared first).
void runRecord(std::string& line, std::size_t condition, std::uint64_t run, const std::vector<std::int32_t>& values);
void conditionRecord(std::string& line, std::size_t condition, const std::string& name, std::uint64_t runs,
                     const ItemBlock& block, const ConditionRuns& made);

// Reads a run record into `values`, refusing one that is not run `run`
// of `condition` with `width` values. Throws Failure (Content) placed in
// the record.
void readRunRecord(std::string_view record, std::size_t condition, std::uint64_t run, std::size_t width,
                   std::vector<std::int32_t>& values);

// Adds a condition record's counts to `into`, whose statistics are sized
// for the job's grid and observables; refuses one that is not that
// condition's block of the job's runs, or whose counts are not the
// block's. Throws Failure (Content) placed in the record.
void addConditionRecord(std::string_view record, std::size_t condition, const std::string& name, std::uint64_t runs,
                        const ItemBlock& block, ConditionRuns& into);

}  // namespace quorvel::experiment
