#include "convert/conversion.h"

#include "base/failure.h"
#include "convert/instantiate_model.h"
#include "convert/model_writer.h"
#include "convert/network_reading.h"
#include "xml/parse.h"

namespace quorvel {
namespace {

// The model of the scan's reading, or false (the source's bytes as loaded,
// nothing written) where the document's reading is needed: outside the
// subset, and for every failure, so that each is reported from the document.
bool instantiateFromScan(Conversion& conversion) {
    conversion.scanned = std::make_unique<ScannedNetwork>();
    if (!scanNetwork(conversion.source, *conversion.scanned)) {
        conversion.scanned.reset();
        return false;
    }
    conversion.scannedModel = std::make_unique<Model>();
    try {
        instantiateScanned(*conversion.scanned, *conversion.scannedModel);
        // The writer names the node of a reactant without a concentration.
        for (const auto& entry : conversion.scannedModel->reactants.sorted())
            if (!entry->value.initialConcentration) throw OutsideScan{};
        return true;
    } catch (const OutsideScan&) {
    } catch (const Failure&) {
    }
    conversion.scannedModel.reset();
    conversion.scanned.reset();
    restoreScannedSource(conversion.source);
    return false;
}

}  // namespace

void convert(Conversion& conversion, std::ostream& out, std::ostream& queries) {
    conversion.source.load();
    if (instantiateFromScan(conversion)) {
        writeModel(*conversion.scannedModel, out, queries);
        return;
    }
    conversion.document = parse(conversion.source);
    conversion.network = readGraphs(conversion.document->first_node());
    instantiateModel(conversion.network, conversion.model);
    writeModel(conversion.model, out, queries);
}

std::vector<const Node*> convertNetwork(const Network& network, const std::string& templates, std::ostream& out,
                                        std::ostream& queries) {
    Model model;
    instantiateModel(network, model, templates);
    writeModel(model, out, queries, templates);
    return std::move(model.processEdges);
}

}  // namespace quorvel
