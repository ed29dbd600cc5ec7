// quorvel-import over a fuzz case's network, in the case's working
// directory, with the invariants every import must keep.
#pragma once

#include <string>

namespace quorvel::fuzz {

// Imports `path` (and writes "imported.xgmml" beside it) and checks: the
// status is 0 or 2..5; every line of standard error is the program's; a
// failed import leaves standard output empty and gives exactly one error,
// last; a successful one gives none, and importing its output again gives
// the same bytes and notes no change. Returns the first broken invariant,
// or an empty text.
std::string checkImport(const char* path);

}  // namespace quorvel::fuzz
