/*
 * Converts the network into model text held in memory, which the query stream does not reach. The
 * text is kept as a Source named after the path with " (converted)" appended. The model is then
 * compiled from that Source.
 */
#include "experiment/network_model.h"

#include <sstream>

#include "verify/model/model_reader.h"

namespace quorvel::experiment {

void loadNetworkModel(NetworkModel& into) {
    NetworkModel* loaded = &into;
    const std::string path = into.conversion.source.path();
    std::ostringstream model;
    std::ostringstream queries;
    convert(loaded->conversion, model, queries);
    const std::string text = model.str();
    loaded->modelText.emplace(path + " (converted)");
    loaded->modelText->assign(text.data(), text.size());
    loaded->model = verify::readModel(*loaded->modelText);
}

}  // namespace quorvel::experiment
