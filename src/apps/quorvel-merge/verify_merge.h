// quorvel-verify's shards merged: the job's model and queries read again
// (refused when their bytes are not those the shards read), every query
// answered as on one machine, the runs taken from the shards.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "base/partial_file.h"
#include "base/source.h"

namespace quorvel {

struct MergedAnswers {
    bool notExact = false;  // some query could not be answered exactly
};

// `partials` in shard order (orderShards). `inputs` gets the model and
// the queries as they are loaded, so that the caller can place a failure
// in them; `inputsRead` is set once they are read and checked, after
// which a Content failure is theirs rather than the partials'. Throws
// Failure. Reads the shards on up to `threads` threads.
MergedAnswers mergeVerify(const std::vector<PartialFile>& partials, std::ostream& out,
                          std::vector<std::unique_ptr<Source>>& inputs, bool& inputsRead, unsigned threads);

}  // namespace quorvel
