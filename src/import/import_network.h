// One import's state, owned by whoever runs it: the loaded input, the copy
// of its bytes the output is made from, its document, the converter's
// reading of it, and what the import found and wrote.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "base/source.h"
#include "import/edits.h"
#include "import/import_report.h"
#include "network/network.h"
#include "xml/xml.h"

namespace quorvel {

// What the command line chose.
struct ImportOptions {
    std::string nameFrom;          // the node column to name from; empty: the usual order
    bool skipUnannotated = false;  // give edges without reaction values a k of 0
};

struct Import {
    explicit Import(std::string path) : source(std::move(path)) {}

    ImportOptions options;
    Source source;
    std::string original;                // the bytes as loaded
    std::unique_ptr<Document> document;  // points into source
    Network network;                     // points into document
    ImportReport report;                 // points into source
    std::string output;                  // the network in the converter's dialect
    std::vector<Edit> edits;             // what made output of original (originalOffset)
};

// Loads (unless the source holds its bytes already) and parses the input, then makes the output: the input's bytes with
// a "canonicalName" for every node and a `cy:targetArrow` for every edge
// that lacks one, the group members the converter would miss copied into
// the top graph, and (with `skipUnannotated`) a "k" of 0 for every edge
// without reaction values, which then gets no arrow. Throws Failure when
// the input cannot be read (CannotOpen, CannotRead), is not XML (NotXml)
// or is a zip archive (Content); nothing is made then.
void importNetwork(Import& import);

}  // namespace quorvel
