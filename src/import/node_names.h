// The converter names a reactant by its node's "canonicalName", which the
// editor's 3.x series no longer writes; it keeps the name in "name".
#pragma once

#include <vector>

#include "import/edits.h"
#include "import/import_report.h"
#include "import/loaded_text.h"
#include "xml/xml.h"

namespace quorvel {

// Adds a "canonicalName" entry to a node that has none, from its "name"
// entry, else its "shared name" entry, else its `label` (the first that is
// not empty). A node with none of them is left as it is, with a warning.
void nameNode(const LoadedText& text, const Node* node, std::vector<Edit>& edits, ImportReport& report);

}  // namespace quorvel
