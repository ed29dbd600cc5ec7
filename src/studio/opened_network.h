// A network the studio has open: its bytes as opened, the same in the
// converter's dialect (through the import layer when the file is a 3.x
// export), what the import and the checker said, the drawing the page
// shows, and the model converted in memory and compiled for runs and
// queries. Made once per opening, never changed afterwards, so that runs
// still going on an earlier opening can keep it alive.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/source.h"
#include "verify/model/model.h"

namespace quorvel::studio {

struct OpenedNetwork {
    std::string name;       // the file's name, for titles and diagnostics
    std::string relative;   // inside the opened folder; empty for a file sent by the page
    std::string original;   // the bytes as opened
    std::string network;    // in the converter's dialect: `original` unless the import changed it
    bool imported = false;  // the import changed something
    std::string json;       // the drawing, findings and notes, for the page

    // The conversion; when it failed, `conversionError` says why in the
    // converter's words and there is no model.
    std::string modelText;
    std::string queriesText;
    std::string conversionError;
    std::unique_ptr<Source> modelSource;  // the compiled model points into it
    std::optional<verify::Model> model;
    std::vector<std::string> edgeProcesses;  // per edge as the converter lists them: its process, or empty
    std::vector<std::string> reactants;  // the model's reactant variables, in the order of `json`'s "reactants"
    double horizon = 100;                // of the converter's simulate query
};

// Never throws for what the bytes hold: an unreadable file is a finding
// and an unconvertible one a `conversionError`. Only memory escapes.
std::shared_ptr<const OpenedNetwork> openNetwork(std::string name, std::string relative, std::string bytes);

}  // namespace quorvel::studio
