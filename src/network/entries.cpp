/*
 * Collects every name/value entry among sibling elements in one walk.
 */
#include "network/entries.h"

namespace quorvel {

std::vector<Entry> entriesOf(const Node* first) {
    std::vector<Entry> entries;
    for (const Node* child = first; child; child = child->next_sibling()) {
        if (!isElement(child)) continue;
        const char* value = nullptr;
        std::size_t from = entries.size();
        for (const Attribute* a = child->first_attribute(); a; a = a->next_attribute()) {
            if (hasName(a, "name")) entries.push_back(Entry{child, a, nullptr});
            else if (hasName(a, "value")) value = a->value();
        }
        // The value is only known once the whole attribute list has been read, so the element's
        // last `value` is written back to each entry it produced.
        for (std::size_t i = from; i < entries.size(); ++i) entries[i].value = value;
    }
    return entries;
}

}  // namespace quorvel
