// quorvel's exit statuses, fixed since its first release; quorvel(1) and
// the README list them.
#pragma once

#include "base/failure.h"

namespace quorvel {

constexpr int converterUsageStatus = 1;  // no argument: the usage line was printed

int converterStatus(FailureCause cause);

}  // namespace quorvel
