/*
 * Names an element for diagnostics by its tag, then its id and its label in that order, each
 * passed through printable before being quoted.
 */
#include "network/element_description.h"

#include "base/printable.h"
#include "network/attribute_lookup.h"

namespace quorvel {

std::string describeElement(const Node* element) {
    std::string text = printable(element->name());
    for (const char* attribute : {"id", "label"}) {
        if (const char* value = getAttribute(attribute, element))
            text += std::string(" ") + attribute + " \"" + printable(value) + "\"";
    }
    return text;
}

}  // namespace quorvel
