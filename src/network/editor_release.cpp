/*
 * Scans the top-level `graph` elements in order and returns the first cy:documentVersion starting
 * with '3'.
 */
#include "network/editor_release.h"

#include "network/attribute_lookup.h"

namespace quorvel {

const char* editor3Version(const Node* firstTop) {
    for (const Node* top = firstTop; top; top = top->next_sibling()) {
        if (!isElement(top) || !hasName(top, "graph")) continue;
        const char* version = getAttribute("cy:documentVersion", top);
        if (version && version[0] == '3') return version;
    }
    return nullptr;
}

}  // namespace quorvel
