#include "check/check_run.h"

#include "base/file_kind.h"
#include "check/document_shape.h"
#include "check/editor_release.h"
#include "check/entry_keys.h"
#include "check/model_names.h"
#include "check/node_use.h"
#include "check/reactions.h"
#include "xml/parse.h"

namespace quorvel::check {

void checkNetwork(CheckRun& run) {
    try {
        run.source.load();
        run.document = parse(run.source);
    } catch (const Failure& e) {
        run.unreadable = e.cause();
        Finding& f = run.findings.error(e.where(), nullptr, e.what());
        if (run.source.loaded()) {
            std::string hint = fileKindHint(sniffFileKind(run.source.data(), run.source.size()), "quorvel-check",
                                            run.source.path());
            if (!hint.empty()) f.note(nullptr, hint);
        }
        return;
    }
    const Node* first = run.document->first_node();
    run.network = readGraphs(first);

    checkDocumentShape(run.source, *run.document, run.findings);
    checkEditorRelease(first, run.findings);
    checkSettings(first, run.findings);
    checkEntryKeys(first, run.findings);
    ReactionUse use = checkReactions(run.network, run.findings);
    checkModelNames(use, run.findings);
    checkNodeUse(first, use, run.findings);
    checkSomethingConverts(first, run.network, use, run.findings);
}

}  // namespace quorvel::check
