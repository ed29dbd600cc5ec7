// quorvel-fit's shards merged: the job's files read again (refused when
// their bytes are not those the shards read), the starts taken from the
// shards, and the fit finished from them as one machine finishes it: the
// best start polished, the profiles made here, the output folder written
// hidden and put in place when whole.
#pragma once

#include <ostream>
#include <vector>

#include "base/partial_file.h"

namespace quorvel {

// `partials` in shard order (orderShards). For the merge of profile walks,
// `starts` gets the first stage's partial files as they are read, so that
// the caller can place a failure in them. `inputsRead` is set once the
// job's files are read and checked, after which a Content failure is
// theirs rather than the partials'. Reads the partials and makes the
// polish and the profiles on up to `threads` threads. Throws Failure.
void mergeFit(const std::vector<PartialFile>& partials, std::ostream& out, std::ostream& err,
              std::vector<PartialFile>& starts, bool& inputsRead, unsigned threads);

}  // namespace quorvel
