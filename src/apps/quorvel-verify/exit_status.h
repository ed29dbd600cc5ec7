// quorvel-verify's exit statuses, listed in quorvel-verify(1) and its
// --help: what a failure's cause ends with, and the two endings that are
// no failure.
#pragma once

#include "base/failure.h"

namespace quorvel {

// Some query could not be answered exactly.
constexpr int verifyNotExactStatus = 6;
// Ctrl-C stopped the runs, as for a shell's interrupted job.
constexpr int verifyInterruptedStatus = 130;

int verifyStatus(FailureCause cause);

}  // namespace quorvel
