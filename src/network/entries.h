// Every name/value entry among an element's children, in document order,
// for readers that want them all rather than the one getAtt finds.
#pragma once

#include <vector>

#include "xml/xml.h"

namespace quorvel {

// One `name` attribute of a child element. getAtt would find `value` for
// the key `name` unless an earlier entry with that key has a value too.
struct Entry {
    const Node* element;
    const Attribute* name;
    const char* value;  // the element's last `value` attribute, or null
};

// Among `first` and its following siblings: one Entry per `name`
// attribute of every child element (any element, as getAtt looks).
std::vector<Entry> entriesOf(const Node* first);

}  // namespace quorvel
