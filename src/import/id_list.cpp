/*
 * Joins up to `shown` elements into one comma-separated phrase. Each element is named by its
 * quoted id, else by its label, else by a fixed placeholder.
 */
#include "import/id_list.h"

#include "base/printable.h"
#include "network/attribute_lookup.h"

namespace quorvel {

std::string listIds(const std::vector<const Node*>& elements, std::size_t shown) {
    std::string list;
    for (std::size_t i = 0; i < elements.size() && i < shown; ++i) {
        if (i) list += ", ";
        const Node* element = elements[i];
        if (const char* id = getAttribute("id", element)) list += "\"" + printable(id) + "\"";
        else if (const char* label = getAttribute("label", element)) list += "label \"" + printable(label) + "\"";
        else list += "one without id or label";
    }
    // With 17 elements and `shown` 5, five names are followed by " and 12 more". With 5 or fewer
    // elements nothing is appended.
    if (elements.size() > shown) list += " and " + std::to_string(elements.size() - shown) + " more";
    return list;
}

}  // namespace quorvel
