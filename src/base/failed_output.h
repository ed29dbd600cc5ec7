// What a program says after a write to standard output failed: the cause,
// and what it left behind, having taken back what can be taken back.
#pragma once

#include <ostream>
#include <string>

#include "base/failure.h"

namespace quorvel {

// The errno of the first failed write when `out` writes to a descriptor
// (an FdOutputBuffer), else 0.
int outputError(const std::ostream& out);

// The Output failure "cannot write WHAT", with the errno's text when
// there is one, and the errno.
Failure outputFailure(const std::ostream& out, const std::string& what);

// Drops what `out` still holds and, on a regular file, cuts it back to
// where this run began. Returns the clause that says what is left, such as
// "; nothing was written to standard output" or "; the 812 bytes already
// on standard output are an incomplete NOUN"; empty when `out` does not
// write to a descriptor.
std::string withdrawOutput(std::ostream& out, const std::string& noun);

}  // namespace quorvel
