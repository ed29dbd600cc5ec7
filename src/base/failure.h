// The one failure type every program shares. Library code throws it and
// returns nothing half-done; each program's run catches it in one place,
// prints one diagnostic and exits with the status its own table gives the
// failure's cause (src/apps/NAME/exit_status.cpp).
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// Why a run failed, not how it ends: the programs give one cause
// different statuses (a failed write is 5 for quorvel, 6 for quorvel-check).
enum class FailureCause {
    Usage,        // the command line is wrong
    CannotOpen,   // a file cannot be opened, or is a directory
    CannotRead,   // a file was opened but could not be read to its end
    NotXml,       // not XML as the parser reads it, or nested too deeply
    Content,      // well-formed input whose content is not acceptable
    Output,       // the result could not be written
    OutOfMemory,  // never thrown as a Failure: the runs map std::bad_alloc to it
    Internal,     // never thrown as a Failure: any other exception, a fault of ours
};

class Failure : public std::runtime_error {
public:
    // `where` points into the loaded bytes when the failure has a place
    // there (a parser position or the '<' of an element), else it is null.
    // `error` is the errno of a failed system call, else 0.
    Failure(FailureCause cause, const std::string& message, const char* where = nullptr, int error = 0)
        : std::runtime_error(message), cause_(cause), where_(where), error_(error) {}

    FailureCause cause() const { return cause_; }
    const char* where() const { return where_; }
    int error() const { return error_; }

private:
    FailureCause cause_;
    const char* where_;
    int error_;
};

}  // namespace quorvel
