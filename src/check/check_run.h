// One run of the checker: the input, its document, the network read from
// it exactly as the converter reads it, and the findings. Nothing of a run
// lives anywhere else.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/failure.h"
#include "base/source.h"
#include "network/finding.h"
#include "network/network.h"
#include "xml/xml.h"

namespace quorvel::check {

struct CheckRun {
    explicit CheckRun(std::string path) : source(std::move(path)) {}

    Source source;
    std::unique_ptr<Document> document;  // points into source
    Network network;                     // points into document
    Findings findings;
    // Set when the input could not be read at all (CannotOpen, CannotRead)
    // or is not XML as the converter reads it (NotXml); that is then the
    // one finding.
    std::optional<FailureCause> unreadable;
};

// Loads (unless the source holds its bytes already), parses and reads the network, then runs every family of checks.
// Never throws for what the input holds; only running out of memory
// escapes.
void checkNetwork(CheckRun& run);

}  // namespace quorvel::check
