// The keys of the entries of the graph, its nodes and its edges: keys the
// converter never reads that look like slips for one it does, keys read
// only elsewhere, keys without a value and keys given twice.
#pragma once

#include "network/finding.h"
#include "xml/xml.h"

namespace quorvel::check {

void checkEntryKeys(const Node* firstTop, Findings& findings);

}  // namespace quorvel::check
