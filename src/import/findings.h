// What an import tells its user: every change it makes and every guess,
// each placed at an element of the input. The engine only collects them;
// the program prints them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/diagnostic.h"

namespace quorvel {

struct Finding {
    Severity severity;
    const char* where;  // into the parsed buffer, or null
    std::string message;
};

struct ImportReport {
    std::vector<Finding> findings;  // in document order of what they concern
    std::size_t namesAdded = 0;
    std::size_t arrowsAdded = 0;
    std::size_t elementsCopied = 0;
    std::size_t warnings = 0;

    void note(const char* where, std::string message) {
        findings.push_back(Finding{Severity::Note, where, std::move(message)});
    }
    void warn(const char* where, std::string message) {
        findings.push_back(Finding{Severity::Warning, where, std::move(message)});
        ++warnings;
    }
    bool changed() const { return namesAdded + arrowsAdded + elementsCopied != 0; }
};

}  // namespace quorvel
