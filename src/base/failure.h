// The one failure type every program shares. Library code throws it and
// returns nothing half-done; each program's run catches it in one place,
// prints one diagnostic and exits with the kind's status.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// Each kind is its own exit status; every program's README table and man
// page say what 4 means for it.
enum class FailureKind {
    Usage = 1,    // the command line is wrong
    File = 2,     // a file cannot be opened or read
    Syntax = 3,   // the input is not XML as the parser reads it
    Content = 4,  // well-formed input whose content is not acceptable
    Output = 5,   // the result could not be written, or memory ran out
};

class Failure : public std::runtime_error {
public:
    // `where` points into the loaded bytes when the failure has a place
    // there (a parser position or the '<' of an element), else it is null.
    Failure(FailureKind kind, const std::string& message, const char* where = nullptr)
        : std::runtime_error(message), kind_(kind), where_(where) {}

    FailureKind kind() const { return kind_; }
    const char* where() const { return where_; }
    int status() const { return static_cast<int>(kind_); }

private:
    FailureKind kind_;
    const char* where_;
};

}  // namespace quorvel
