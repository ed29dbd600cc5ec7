// Networks saved by the editor's 3.x release, which names nodes and draws
// arrows where the converter does not look.
#pragma once

#include <string>

#include "network/finding.h"
#include "xml/xml.h"

namespace quorvel::check {

// For a node without "canonicalName" or "moleculeType": what to add, when
// it carries a 3.x "name" entry that is not empty; else empty.
std::string nameHint(const Node* node);

// For an edge without "cy:targetArrow": what to add, when its graphics
// hold the 3.x EDGE_TARGET_ARROW_SHAPE (and quorvel-import as a way only
// where it would add one); else empty.
std::string arrowHint(const Node* edge);

// One warning, at the first top-level graph, when the network holds what
// quorvel-import would mend (nodes named only by a 3.x "name", edges with
// a 3.x arrow shape and no cy:targetArrow), with a note to run it. A file
// it has imported gets none, though it still says cy:documentVersion 3.
void checkEditorRelease(const Node* firstTop, Findings& findings);

}  // namespace quorvel::check
