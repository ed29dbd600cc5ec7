// Nodes as the reactions find them: labels and ids that several nodes
// share, of which the converter uses only the last, and nodes that no
// reaction names at all.
#pragma once

#include "network/finding.h"
#include "check/reactions.h"
#include "xml/xml.h"

namespace quorvel::check {

void checkNodeUse(const Node* firstTop, const ReactionUse& use, Findings& findings);

}  // namespace quorvel::check
