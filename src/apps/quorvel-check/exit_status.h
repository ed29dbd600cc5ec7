// quorvel-check's exit statuses, listed in quorvel-check(1) and the README:
// what the findings come to, and what a failure's cause ends with.
#pragma once

#include "base/failure.h"

namespace quorvel {

enum class CheckStatus {
    Clean = 0,
    Usage = 1,
    Unreadable = 2,    // the file cannot be opened or read
    NotXml = 3,        // the file is not XML as the converter reads it
    Errors = 4,        // at least one error (or, with --werror, a warning)
    Warnings = 5,      // warnings only
    OutputFailed = 6,  // the findings could not be written
};

CheckStatus checkStatus(FailureCause cause);

}  // namespace quorvel
