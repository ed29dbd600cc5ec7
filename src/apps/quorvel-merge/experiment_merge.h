// quorvel-experiment's shards merged: the job's network, conditions
// tables and data read again (refused when their bytes are not those the
// shards read), the conditions prepared as the one-machine job prepares
// them, every condition's counts added up from the shards in shard order,
// and the folder written by the code quorvel-experiment writes it with.
#pragma once

#include <ostream>
#include <vector>

#include "base/partial_file.h"
#include "experiment/experiment_setup.h"

namespace quorvel {

// `partials` in shard order (orderShards). `setup` holds what is loaded,
// so that the caller can place a failure in it; `inputsRead` is set once
// the inputs are checked, after which a Content failure not placed in a
// partial is theirs. The summary goes to `out`. Works on up to `threads`
// threads. Throws Failure.
void mergeExperiment(const std::vector<PartialFile>& partials, std::ostream& out, Setup& setup, bool& inputsRead,
                     unsigned threads);

}  // namespace quorvel
