// The findings as one JSON document, for editor plug-ins and scripts.
#pragma once

#include <ostream>

#include "check/check_run.h"

namespace quorvel {

void writeJsonReport(std::ostream& out, const check::CheckRun& run, int status);

}  // namespace quorvel
