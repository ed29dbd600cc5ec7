// Networks saved by the editor's 3.x release, which names nodes and draws
// arrows where the converter does not look.
#pragma once

#include <string>

#include "network/finding.h"
#include "xml/xml.h"

namespace quorvel::check {

// For a node without "canonicalName" or "moleculeType": what to add, when
// it carries the 3.x "name" entry; else empty.
std::string nameHint(const Node* node);

// For an edge without "cy:targetArrow": what to add, when its graphics
// hold the 3.x EDGE_TARGET_ARROW_SHAPE; else empty.
std::string arrowHint(const Node* edge);

// One warning, at the first top-level graph, when the network looks saved
// by the 3.x release, with a note to run quorvel-import.
void checkEditorRelease(const Node* firstTop, Findings& findings);

}  // namespace quorvel::check
