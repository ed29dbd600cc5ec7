// quorvel-fit's exit statuses, listed in quorvel-fit(1) and its --help.
#pragma once

#include "base/failure.h"

namespace quorvel {

// Ctrl-C stopped the fit: what was written is the best found so far.
constexpr int fitInterruptedStatus = 130;

int fitStatus(FailureCause cause);

}  // namespace quorvel
