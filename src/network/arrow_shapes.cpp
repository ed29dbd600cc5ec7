#include "network/arrow_shapes.h"

#include "xml/xml.h"

namespace quorvel {
namespace {

struct ShapeNumber {
    const char* shape;
    const char* number;
};

// The 2.x end types in their edge-colour variant, which the 2.x editor
// wrote for arrows drawn in the edge's colour; except that DELTA, which
// the 3.x styles draw for activations, is 6 like ARROW (its own number, 3,
// would not be an activation to the converter).
constexpr ShapeNumber shapeNumbers[] = {
    {"ARROW", "6"},    {"DELTA", "6"},        {"T", "15"},           {"CIRCLE", "12"},
    {"DIAMOND", "9"},  {"HALF_TOP", "16"},    {"HALF_BOTTOM", "17"},
};

}  // namespace

const char* arrowNumber(const char* shape) {
    for (const ShapeNumber& entry : shapeNumbers) {
        if (sameText(shape, entry.shape)) return entry.number;
    }
    return nullptr;
}

}  // namespace quorvel
