// One conversion's state, owned by whoever runs it and passed down the
// stages: the loaded input, its document, the network read from it and the
// model made of that. Nothing of a run lives anywhere else, so two runs in
// one process share nothing.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/source.h"
#include "convert/model.h"
#include "convert/network_scan.h"
#include "network/network.h"
#include "xml/xml.h"

namespace quorvel {

struct Conversion {
    explicit Conversion(std::string path) : source(std::move(path)) {}

    Source source;
    // A network in the scan's subset that converts is read without a
    // document: its records and model. Empty otherwise.
    std::unique_ptr<ScannedNetwork> scanned;  // points into source
    std::unique_ptr<Model> scannedModel;      // points into source and scanned
    // Every other network, and every failure, comes from the document.
    std::unique_ptr<Document> document;  // points into source
    Network network;                     // points into document
    Model model;                         // points into document and network
};

// Loads, parses, reads the network, instantiates and writes: the model to
// `out`, the queries to `queries`. Throws Failure on the first problem,
// before the first byte of the model is written. The scan's reading and the
// document's give the same bytes; the scan is tried first.
void convert(Conversion& conversion, std::ostream& out, std::ostream& queries);

// The same conversion of a network already read (from a document changed
// in memory, say), with the templates of the folder `templates`: the
// bytes `convert` writes for the same network. Returns the edge each
// process was made of, in the model's order.
std::vector<const Node*> convertNetwork(const Network& network, const std::string& templates, std::ostream& out,
                                        std::ostream& queries);

}  // namespace quorvel
