// The parsed document's types, and the exact-text comparisons every reader
// of the graph uses.
#pragma once

#include <cstring>

#include <rapidxml/rapidxml.hpp>

namespace quorvel {

using Document = rapidxml::xml_document<char>;
using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

// Only element nodes have a name; text and CDATA nodes have none.
inline bool isElement(const Node* node) { return node->name()[0] != '\0'; }

// Byte-for-byte equality of whole zero-terminated texts.
inline bool sameText(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

inline bool hasName(const Node* node, const char* name) { return sameText(node->name(), name); }
inline bool hasName(const Attribute* attribute, const char* name) {
    return sameText(attribute->name(), name);
}

// The '<' that opens an element: where diagnostics point. The parser never
// moves names, so this is the element's place in the text as loaded.
inline const char* startOf(const Node* element) { return element->name() - 1; }

}  // namespace quorvel
