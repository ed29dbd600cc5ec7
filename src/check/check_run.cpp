/*
 * Drives one check of a network file: it loads the source unless its bytes are already held,
 * parses it while recording tag nesting, and reads the graphs into run.network. A parse Failure
 * ends the run with the tag mismatches, one error carrying the failure's cause, and a file-kind
 * hint when the bytes can be sniffed. Otherwise the families of checks run in a fixed order, and
 * the ReactionUse from checkReactions feeds the model-name, node-use and something-converts
 * checks.
 */
#include "check/check_run.h"

#include "base/file_kind.h"
#include "base/printable.h"
#include "check/document_shape.h"
#include "check/editor_release.h"
#include "check/entry_keys.h"
#include "check/model_names.h"
#include "check/node_use.h"
#include "check/reactions.h"
#include "xml/parse.h"

namespace quorvel::check {

namespace {

// The converter reads these as the parser does; the editor and every other
// XML tool refuse the file.
void reportMismatches(const CheckRun& run, const TagNesting& tags, Findings& findings) {
    // Each mismatch is an error at the end tag with a note at the start tag it fails to close.
    for (const TagMismatch& m : tags.mismatches)
        findings.error(m.endTag, nullptr, describeMismatch(run.source, m))
            .note(m.startTag, "<" + printable(tagName(m.startTag)) + "> starts here");
}

}  // namespace

void checkNetwork(CheckRun& run) {
    TagNesting tags;
    try {
        // A caller holding the bytes already (the studio's upload) gives them.
        if (!run.source.loaded()) run.source.load();
        run.document = parse(run.source, &tags);
    } catch (const Failure& e) {
        reportMismatches(run, tags, run.findings);
        run.unreadable = e.cause();
        Finding& f = run.findings.error(e.where(), nullptr, e.what());
        // A failed open or read leaves no bytes to sniff, so the hint is only attempted when the
        // source is loaded.
        if (run.source.loaded()) {
            std::string hint = fileKindHint(sniffFileKind(run.source.data(), run.source.size()), "quorvel-check",
                                            run.source.path());
            if (!hint.empty()) f.note(nullptr, hint);
        }
        return;
    }
    // Mismatches are reported on both paths: ahead of the parse error when parsing fails, and
    // alone when it succeeds.
    reportMismatches(run, tags, run.findings);
    const Node* first = run.document->first_node();
    run.network = readGraphs(first);

    checkDocumentShape(run.source, *run.document, run.network, run.findings);
    checkEditorRelease(first, run.findings);
    checkSettings(first, run.findings);
    checkEntryKeys(first, run.findings);
    ReactionUse use = checkReactions(run.network, run.findings);
    checkModelNames(use, run.findings);
    checkNodeUse(first, use, run.findings);
    checkSomethingConverts(first, run.network, use, run.findings);
}

}  // namespace quorvel::check
