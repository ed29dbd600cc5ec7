// The one diagnostic format of every program, in the form compilers use:
//   PROGRAM: FILE:LINE:COLUMN: SEVERITY: MESSAGE   (a place in the input)
//   PROGRAM: PLACE: SEVERITY: MESSAGE              (a place of another kind: "argument 2")
//   PROGRAM: SEVERITY: MESSAGE                     (no place)
#pragma once

#include <ostream>
#include <string_view>

#include "base/source.h"

namespace quorvel {

enum class Severity { Error, Warning, Note };

const char* severityName(Severity severity);

// Writes one line and flushes it. The place is shown when `source` is
// given and `where` points into its bytes.
void report(std::ostream& err, std::string_view program, const Source* source, const char* where,
            Severity severity, std::string_view message);
void reportAt(std::ostream& err, std::string_view program, std::string_view place, Severity severity,
              std::string_view message);

}  // namespace quorvel
