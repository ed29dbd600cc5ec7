/*
 * Writes each diagnostic as one line and flushes it, so the line is out before the program goes
 * on. report adds FILE:LINE:COLUMN only when `where` lies inside the source's bytes, while
 * reportAt takes a place that is already worded.
 */
#include "base/diagnostic.h"

#include "base/printable.h"

namespace quorvel {

const char* severityName(Severity severity) {
    switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Note: return "note";
    }
    return "error";
}

void report(std::ostream& err, std::string_view program, const Source* source, const char* where,
            Severity severity, std::string_view message) {
    err << program << ": ";
    // A null source, or a pointer outside its bytes, drops the place and leaves PROGRAM: SEVERITY:
    // MESSAGE.
    if (source && source->contains(where)) {
        SourcePosition at = source->positionOf(where);
        err << printable(source->path()) << ':' << at.line << ':' << at.column << ": ";
    }
    err << severityName(severity) << ": " << message << '\n';
    err.flush();
}

void reportAt(std::ostream& err, std::string_view program, std::string_view place, Severity severity,
              std::string_view message) {
    err << program << ": " << place << ": " << severityName(severity) << ": " << message << '\n';
    err.flush();
}

}  // namespace quorvel
