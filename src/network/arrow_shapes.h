// The editor's 3.x series names an edge's target arrow by a shape
// (EDGE_TARGET_ARROW_SHAPE) where the converter reads a 2.x number
// (`cy:targetArrow`). quorvel-import writes the number, and quorvel-check
// tells whether it would: both read the one table.
#pragma once

namespace quorvel {

// The 2.x number of a 3.x target arrow shape, or null for a shape that has
// none (NONE among them).
const char* arrowNumber(const char* shape);

}  // namespace quorvel
