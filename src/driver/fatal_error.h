// The one error type of the converter. Library code throws it; only main
// catches it, to print one diagnostic line and choose the exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// Each kind maps to its own exit status (see README, "Exit status").
enum class FailureKind {
    File = 2,     // a file cannot be opened or read
    Syntax = 3,   // the input is not XML as the parser reads it
    Network = 4,  // the network fails a check or lacks a required value
    Output = 5,   // the model could not be written, or memory ran out
};

class FatalError : public std::runtime_error {
public:
    // `where` points into the input text when the failure has a place there
    // (a parser position or the '<' of an element), else it is null.
    FatalError(FailureKind kind, const std::string& message, const char* where = nullptr)
        : std::runtime_error(message), kind_(kind), where_(where) {}

    FailureKind kind() const { return kind_; }
    const char* where() const { return where_; }

private:
    FailureKind kind_;
    const char* where_;
};

// Renders bytes taken from the input for a one-line diagnostic: control
// bytes and DEL become \xHH so that a value can never break the line.
std::string printable(const char* text);

// A failed check: `check` is the check's own text, `function` the function
// that owns it, `detail` says what was found and where.
[[noreturn]] void failCheck(const char* check, const char* function, const std::string& detail,
                            const char* where);

}  // namespace quorvel
