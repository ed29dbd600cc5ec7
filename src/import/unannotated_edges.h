// Editor exports often hold edges that are no reactions at all: drawn
// links with none of the reaction columns filled in. The converter stops
// at the first of them ("no "k" entry"); one finding says so for all.
#pragma once

#include <vector>

#include "import/edits.h"
#include "import/import_report.h"
#include "import/loaded_text.h"
#include "xml/xml.h"

namespace quorvel {

// Whether the edge has none of "k", "scenario" and "increment".
bool isUnannotated(const Node* edge);

// One warning for all `edges` (unannotated, in document order), placed at
// the first; with `skip`, instead each gets a "k" of 0, which the
// converter skips, and one note says so.
void reportUnannotated(const LoadedText& text, const std::vector<const Node*>& edges, bool skip,
                       std::vector<Edit>& edits, ImportReport& report);

}  // namespace quorvel
