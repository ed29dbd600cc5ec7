/*
 * Runs one import from end to end: it loads and checks the bytes, keeps a copy of them, parses
 * them and reads the graphs. It then walks the children of the top-level graphs, gathering edits
 * and findings into shared vectors. Nodes get names, annotated edges get arrows, and unannotated
 * edges are only collected, to be handled together after group flattening. The edits are applied
 * to the untouched copy at the end to make the output.
 */
#include "import/import_network.h"

#include <vector>

#include "import/edge_arrows.h"
#include "import/edits.h"
#include "import/group_flattening.h"
#include "import/node_names.h"
#include "import/session_check.h"
#include "import/unannotated_edges.h"
#include "network/attribute_lookup.h"
#include "xml/parse.h"

namespace quorvel {

void importNetwork(Import& import) {
    // A caller holding the bytes already (the studio's upload) gives them.
    if (!import.source.loaded()) import.source.load();
    // Runs before parsing, so a zip archive is refused before the parser sees its bytes.
    rejectSession(import.source);
    import.original.assign(import.source.data(), import.source.size());
    import.document = parse(import.source);
    const Node* firstTop = import.document->first_node();
    import.network = readGraphs(firstTop);

    LoadedText text{import.source.data(), import.original};
    std::vector<Edit> edits;
    ImportReport& report = import.report;
    NodeNaming naming{import.options.nameFrom, {}, false};
    std::vector<const Node*> unannotated;
    // The elements the converter reads: the children of top-level graphs.
    for (const Node* graph = firstTop; graph; graph = graph->next_sibling()) {
        if (!isElement(graph) || !hasName(graph, "graph")) continue;
        for (const Node* child = graph->first_node(); child; child = child->next_sibling()) {
            if (!isElement(child)) continue;
            // Elements that carry an xlink:href get neither a name nor an arrow here.
            if (getAttribute("xlink:href", child)) continue;
            if (hasName(child, "node")) nameNode(text, child, naming, edits, report);
            else if (hasName(child, "edge") && isUnannotated(child)) unannotated.push_back(child);
            else if (hasName(child, "edge")) giveArrow(text, child, edits, report);
        }
    }
    flattenGroups(text, firstTop, import.network, naming, edits, report);
    reportUnannotated(text, unannotated, import.options.skipUnannotated, edits, report);
    // Comes after every node has been named, so `naming.lacking` and `naming.columnSeen` are
    // complete.
    reportLackingColumn(naming, report);

    import.output = splice(import.original, 0, import.original.size(), edits);
    import.edits = std::move(edits);
}

}  // namespace quorvel
