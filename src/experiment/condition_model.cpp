#include "experiment/condition_model.h"

#include <sstream>

#include "base/failure.h"
#include "check/check_run.h"
#include "verify/model/model_reader.h"
#include "xml/parse.h"

namespace quorvel {
namespace {

// The converter copies some values into the model as written (a "levels"
// that is no number, say), so the reader is the first to stop on them, at
// a place in a model the user never sees. The checker names such a value
// where the network holds it: its first error, if it finds one, is told
// instead, placed in `network` (the same bytes as those checked).
[[noreturn]] void tellTheNetworksFault(const Failure& readerFailure, std::string_view bytes, const Source& network) {
    check::CheckRun run(network.path());
    run.source.assign(bytes.data(), bytes.size());
    check::checkNetwork(run);
    if (!run.unreadable)
        for (const Finding* f : run.findings.inFileOrder()) {
            if (f->severity != Severity::Error) continue;
            const char* where = f->where ? network.data() + (f->where - run.source.data()) : nullptr;
            throw Failure(FailureCause::Content, f->message, where);
        }
    throw readerFailure;
}

}  // namespace

void buildConditionModel(ConditionModel& condition, std::string_view bytes, const std::vector<ValueChange>& changes,
                         const std::string& templates) {
    condition.network->assign(bytes.data(), bytes.size());
    condition.document = parse(*condition.network);
    condition.edit.apply(*condition.document, changes);
    condition.graph = readGraphs(condition.document->first_node());
    std::ostringstream model, queries;
    condition.processEdges = convertNetwork(condition.graph, templates, model, queries);
    // The converter writes an empty system then, which no reader accepts:
    // the network's own reason is the one to give.
    if (condition.processEdges.empty()) {
        const Node* graph = condition.document->first_node();
        while (graph && !(isElement(graph) && hasName(graph, "graph"))) graph = graph->next_sibling();
        condition.runsNothing = true;
        throw Failure(FailureCause::Content,
                      std::string("no reaction becomes a process, so the model has nothing to run: ") +
                          (condition.graph.edges.empty() ? "no edge is directly inside a top-level graph"
                                                         : "every edge's \"k\" reads as 0, and such reactions are dropped"),
                      graph ? startOf(graph) : nullptr);
    }
    condition.modelText = model.str();
    condition.queryText = queries.str();
    condition.model = std::make_unique<Source>(condition.network->path() + " (model)");
    condition.model->assign(condition.modelText.data(), condition.modelText.size());
    try {
        condition.compiled = verify::readModel(*condition.model);
    } catch (const Failure& e) {
        tellTheNetworksFault(e, bytes, *condition.network);
    }
}

}  // namespace quorvel
