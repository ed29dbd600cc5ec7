// What an import tells its user: every change it makes and every guess,
// each placed at an element of the input, and what it added. The engine
// only collects them; the program prints them.
#pragma once

#include <cstddef>
#include <string>

#include "network/finding.h"

namespace quorvel {

struct ImportReport {
    Findings findings;
    std::size_t namesAdded = 0;
    std::size_t arrowsAdded = 0;
    std::size_t elementsCopied = 0;
    std::size_t unannotatedSkipped = 0;  // edges without reaction values given a "k" of 0

    void note(const char* where, std::string message) { findings.note(where, nullptr, std::move(message)); }
    void warn(const char* where, std::string message) { findings.warning(where, nullptr, std::move(message)); }
    std::size_t warnings() const { return findings.warnings(); }
    bool changed() const { return namesAdded + arrowsAdded + elementsCopied + unannotatedSkipped != 0; }
};

}  // namespace quorvel
