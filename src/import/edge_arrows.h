// The converter tells an activation from the `cy:targetArrow` number on an
// edge's first `graphics` child (6); the editor's 3.x series writes the
// arrow as a shape name inside that child instead, or nothing at all.
#pragma once

#include <vector>

#include "import/edits.h"
#include "import/import_report.h"
#include "import/loaded_text.h"
#include "xml/xml.h"

namespace quorvel {

// Gives an edge whose first `graphics` child lacks `cy:targetArrow` one:
// from its EDGE_TARGET_ARROW_SHAPE, or, where that is NONE, absent or has
// no number, from the sign of its "increment" (above 0: 6, else 15). An
// edge with neither gets no arrow and a warning (none when its "k" reads
// as 0, as the converter then skips it); so does a shape that its
// increment contradicts, which the converter would reject.
void giveArrow(const LoadedText& text, const Node* edge, std::vector<Edit>& edits, ImportReport& report);

}  // namespace quorvel
