// One check, from the command line to the exit status. The findings go to
// `out`; the usage text and a failure to write them go to `err`.
#pragma once

#include <optional>
#include <ostream>

#include "check/check_run.h"

namespace quorvel {

// Exit statuses, documented in quorvel-check(1) and the README.
enum class CheckStatus {
    Clean = 0,
    Usage = 1,
    Unreadable = 2,   // the file cannot be opened or read
    NotXml = 3,       // the file is not XML as the converter reads it
    Errors = 4,       // at least one error (or, with --werror, a warning)
    Warnings = 5,     // warnings only
    OutputFailed = 6, // the findings could not be written
};

// The run's state is made in `state`, which the caller owns.
int runCheck(int argc, char** argv, std::ostream& out, std::ostream& err, std::optional<check::CheckRun>& state);

}  // namespace quorvel
