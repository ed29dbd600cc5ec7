// quorvel-merge's exit statuses, listed in quorvel-merge(1) and its
// --help. A merged job ends as the same job on one machine would: 0, or 6
// when some query could not be answered exactly.
#pragma once

#include "base/failure.h"

namespace quorvel {

// The partial files do not make one whole job: cut off, a shard missing
// or given twice, shards of different jobs or builds, an input file
// changed since the shards read it.
constexpr int mergeRefusedStatus = 3;
constexpr int mergeNotExactStatus = 6;

int mergeStatus(FailureCause cause);

}  // namespace quorvel
