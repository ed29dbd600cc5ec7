// Groups: the editor keeps a group's members in a graph nested inside the
// group's node, where the converter, which reads only the children of
// top-level graphs, never looks.
#pragma once

#include <vector>

#include "import/edits.h"
#include "import/import_report.h"
#include "import/loaded_text.h"
#include "import/node_names.h"
#include "network/network.h"
#include "xml/xml.h"

namespace quorvel {

// Copies into the top graph, right after the group's top-level element,
// what the converter would otherwise miss: every edge in a nested graph
// with a non-zero "k" (a reaction), unless the top graph already holds the
// same edge, and every node defined only in a nested graph that a reaction
// names by id or label. Copies get their names and arrows as top-level
// elements do; the nested originals stay as they are. `network` is the
// converter's reading of the document; `naming` names the copied nodes.
void flattenGroups(const LoadedText& text, const Node* firstTop, const Network& network, NodeNaming& naming,
                   std::vector<Edit>& edits, ImportReport& report);

}  // namespace quorvel
