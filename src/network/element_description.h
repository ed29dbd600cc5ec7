// How diagnostics name an element of the input: its kind and whichever of
// its `id` and `label` attributes it has.
#pragma once

#include <string>

#include "xml/xml.h"

namespace quorvel {

// For example: edge id "e3" label "Raf (pp) MEK", or just: node
std::string describeElement(const Node* element);

}  // namespace quorvel
