// quorvel-experiment's exit statuses, listed in quorvel-experiment(1) and
// its --help.
#pragma once

#include "base/failure.h"

namespace quorvel {

// Ctrl-C stopped the runs; nothing was written.
constexpr int experimentInterruptedStatus = 130;

int experimentStatus(FailureCause cause);

}  // namespace quorvel
