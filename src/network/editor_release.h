// Which release of the editor saved a network, as its top-level graphs say.
#pragma once

#include "xml/xml.h"

namespace quorvel {

// The `cy:documentVersion` of the first top-level graph that says a 3.x
// release saved it, or null: a network in the converter's own dialect.
const char* editor3Version(const Node* firstTop);

}  // namespace quorvel
