/*
 * Finds edges that carry none of the reaction entries and reports all of them in one finding. When
 * skipping is chosen, it instead inserts a "k" of 0 as each edge's first child. That entry is
 * typed in the same style as the edge's existing entries.
 */
#include "import/unannotated_edges.h"

#include <string>

#include "import/id_list.h"
#include "import/markup_insertion.h"
#include "network/attribute_lookup.h"

namespace quorvel {
namespace {

// Entries written since the editor's 3.3 carry their type as cy:type too.
bool typedEntries(const Node* edge) {
    for (const Node* child = edge->first_node(); child; child = child->next_sibling()) {
        // Only the first att child decides: the function returns on it whether or not that child
        // carries cy:type.
        if (isElement(child) && hasName(child, "att")) return getAttribute("cy:type", child) != nullptr;
    }
    return false;
}

}  // namespace

bool isUnannotated(const Node* edge) {
    const Node* first = edge->first_node();
    // Any one of the three entries is enough to make the edge annotated.
    return !getAtt("k", first) && !getAtt("scenario", first) && !getAtt("increment", first);
}

void reportUnannotated(const LoadedText& text, const std::vector<const Node*>& edges, bool skip,
                       std::vector<Edit>& edits, ImportReport& report) {
    // An empty list yields neither a finding nor an edit.
    if (edges.empty()) return;
    const std::size_t n = edges.size();
    const std::string which = std::to_string(n) + (n == 1 ? " edge carries" : " edges carry") +
                              " no reaction values (no \"k\", \"scenario\" or \"increment\" entry): " +
                              (n == 1 ? "id " : "ids ") + listIds(edges);
    if (!skip) {
        report.warn(startOf(edges.front()),
                    which + (n == 1 ? "; it is not a reaction, and the converter stops at it"
                                    : "; they are not reactions, and the converter stops at the first") +
                        " (no \"k\" entry): fill in " + (n == 1 ? "its" : "their") +
                        " reaction columns, or import with --skip-unannotated to give " + (n == 1 ? "it" : "them") +
                        " a \"k\" of 0, which the converter skips");
        return;
    }
    for (const Node* edge : edges) {
        std::string att = "<att name=\"k\" value=\"0\" type=\"real\"";
        // Marked with cy:type only when the edge's first entry is, so the added markup matches
        // what the file already uses.
        if (typedEntries(edge)) att += " cy:type=\"Double\"";
        edits.push_back(insertFirstChild(text, edge, att + "/>"));
    }
    // Counted per edge, so ImportReport::changed reports the import as having changed the input.
    report.unannotatedSkipped += n;
    report.note(startOf(edges.front()),
                which + "; \"k\" \"0\" added to " + (n == 1 ? "it" : "each") + ", so that the converter skips " +
                    (n == 1 ? "it" : "them"));
}

}  // namespace quorvel
