#include "experiment/condition_model.h"

#include <sstream>

#include "verify/model/model_reader.h"
#include "xml/parse.h"

namespace quorvel {

void buildConditionModel(ConditionModel& condition, std::string_view bytes, const std::vector<ValueChange>& changes,
                         const std::string& templates) {
    condition.network->assign(bytes.data(), bytes.size());
    condition.document = parse(*condition.network);
    condition.edit.apply(*condition.document, changes);
    condition.graph = readGraphs(condition.document->first_node());
    std::ostringstream model, queries;
    condition.processEdges = convertNetwork(condition.graph, templates, model, queries);
    condition.modelText = model.str();
    condition.queryText = queries.str();
    condition.model = std::make_unique<Source>(condition.network->path() + " (model)");
    condition.model->assign(condition.modelText.data(), condition.modelText.size());
    condition.compiled = verify::readModel(*condition.model);
}

}  // namespace quorvel
