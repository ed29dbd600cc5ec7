#include "convert/conversion.h"

#include "convert/instantiate_model.h"
#include "convert/model_writer.h"
#include "xml/parse.h"

namespace quorvel {

void convert(Conversion& conversion, std::ostream& out, std::ostream& queries) {
    conversion.source.load();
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
