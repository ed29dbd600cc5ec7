// The values of a reactant node that the converter copies into the model
// as written ("levels", "initialConcentration") or reads as a number
// ("levels scale factor"), checked once for every node a reaction names.
#pragma once

#include "network/finding.h"
#include "xml/xml.h"

namespace quorvel::check {

void checkNodeValues(const Node* node, Findings& findings);

}  // namespace quorvel::check
