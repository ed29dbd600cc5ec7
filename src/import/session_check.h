// The editor's sessions (.cys) are zip archives that spread a network over
// several files; this program reads networks exported as XGMML only.
#pragma once

#include "base/source.h"

namespace quorvel {

// Throws Failure (Content), placed at the first byte, when the loaded
// bytes begin as a zip archive does, with what to do instead.
void rejectSession(const Source& source);

}  // namespace quorvel
