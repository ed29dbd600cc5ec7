// The converter names a reactant by its node's "canonicalName", which the
// editor's 3.x series no longer writes; it keeps the name in "name".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/edits.h"
#include "import/import_report.h"
#include "import/loaded_text.h"
#include "xml/xml.h"

namespace quorvel {

// Which node column names the reactants. In a yeast network "name" holds
// the systematic ORF name, while the editor shows another column.
struct NodeNaming {
    std::string column;                // empty: the usual order below
    std::vector<const Node*> lacking;  // nodes without a non-empty `column` entry
    bool columnSeen = false;           // whether any node has a `column` entry, empty or not
};

// Adds a "canonicalName" entry to a node that has none: from its
// `naming.column` entry when that is set and not empty, else from its
// "name" entry, else its "shared name" entry, else its `label` (the first
// that is not empty). A node with none of them is left as it is, with a
// warning.
void nameNode(const LoadedText& text, const Node* node, NodeNaming& naming, std::vector<Edit>& edits,
              ImportReport& report);

// One warning, at the first, for the nodes that lacked the chosen column.
void reportLackingColumn(const NodeNaming& naming, ImportReport& report);

}  // namespace quorvel
