/*
 * Converts a network text two ways and compares the results. One way is the converter's scan,
 * which works on the loaded bytes and must restore them afterwards. The other parses the document,
 * reads its graphs and instantiates the model. Both ways print the model and queries with the same
 * writer, so equal texts mean the two readings agree.
 */
#include "scan_oracle.h"

#include <sstream>

#include "base/failure.h"
#include "base/source.h"
#include "convert/instantiate_model.h"
#include "convert/model_writer.h"
#include "convert/network_reading.h"
#include "convert/network_scan.h"
#include "network/network.h"
#include "xml/parse.h"

namespace quorvel::fuzz {
namespace {

// The model and queries, or nothing when the conversion fails.
bool written(const Model& model, std::string& text) {
    std::ostringstream out, queries;
    writeModel(model, out, queries);
    // The model, a line feed and the queries form one string, so a single comparison covers both
    // outputs.
    text = out.str() + '\n' + queries.str();
    return true;
}

bool fromDocument(const std::string& bytes, std::string& text) {
    Source source;
    source.assign(bytes.data(), bytes.size());
    // Any Failure from parsing, reading the graphs or instantiating counts as the document failing
    // to convert.
    try {
        auto document = parse(source);
        Network network = readGraphs(document->first_node());
        Model model;
        instantiateModel(network, model);
        return written(model, text);
    } catch (const Failure&) {
        return false;
    }
}

}  // namespace

std::string checkScanReading(const std::string& text) {
    Source source;
    source.assign(text.data(), text.size());
    ScannedNetwork network;
    bool taken = scanNetwork(source, network);
    bool converted = false;
    std::string scanned;
    // If the scan takes the network but the conversion throws OutsideScan or Failure, converted
    // stays false. restoreScannedSource still runs on every taken scan, so the byte comparison
    // below sees the restored source.
    if (taken) {
        try {
            Model model;
            instantiateScanned(network, model);
            converted = written(model, scanned);
        } catch (const OutsideScan&) {
        } catch (const Failure&) {
        }
        restoreScannedSource(source);
    }
    if (std::string(source.data(), source.size()) != text) return "the scan left the bytes changed";
    // When the scan does not take the network, only the byte check applies and the document path
    // is skipped.
    if (!taken) return {};
    std::string document;
    bool documentConverts = fromDocument(text, document);
    if (converted && !documentConverts) return "the scan converts a network the document fails on";
    if (!converted && documentConverts) return "the scan gives up on a network the document converts";
    if (converted && scanned != document) return "the scan's conversion differs from the document's";
    return {};
}

}  // namespace quorvel::fuzz
