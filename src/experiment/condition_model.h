// A condition's model in memory: the network's bytes parsed afresh, the
// condition's changes applied to the document, converted with the chosen
// templates and read by quorvel-verify's reader. No file is written.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/source.h"
#include "convert/conversion.h"
#include "experiment/network_edit.h"
#include "network/network.h"
#include "network/value_change.h"
#include "verify/model/model.h"
#include "xml/xml.h"

namespace quorvel {

// Owned by the caller, so that a Failure's place (a pointer into the
// network's bytes, or into the model text) can still be read after a throw.
struct ConditionModel {
    explicit ConditionModel(std::string networkPath)
        : network(std::make_unique<Source>(std::move(networkPath))) {}

    std::unique_ptr<Source> network;  // the network's bytes, parsed in place
    std::unique_ptr<Document> document;
    NetworkEdit edit;
    Network graph;                    // read from the changed document
    std::string modelText;            // what the converter writes for it
    std::string queryText;
    std::vector<const Node*> processEdges;  // the edge of each process, into document
    bool runsNothing = false;               // failed because no reaction became a process
    std::unique_ptr<Source> model;    // modelText, parsed in place by the reader
    verify::Model compiled;
};

// `bytes` is a network in the converter's dialect (a 3.x file through
// importNetwork first); `templates` a folder (findTemplateFolder). Throws
// the first Failure of the parser, the changes, the converter or the reader,
// or one placed at the top graph when no reaction becomes a process.
void buildConditionModel(ConditionModel& condition, std::string_view bytes, const std::vector<ValueChange>& changes,
                         const std::string& templates);

}  // namespace quorvel
