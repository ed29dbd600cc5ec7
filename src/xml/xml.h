// The parsed document's types, and the exact-text comparisons every reader
// of the graph uses.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include <rapidxml/rapidxml.hpp>

namespace quorvel {

using Document = rapidxml::xml_document<char>;
using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

// Only element nodes have a name; text and CDATA nodes have none.
inline bool isElement(const Node* node) { return node->name_size() != 0; }

// Byte-for-byte equality of whole zero-terminated texts.
inline bool sameText(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Names hold no zero byte (the parser ends them before one), so their
// stored length is their text's; comparing lengths first spares most
// mismatches a look at the bytes.
inline bool sameName(const char* text, std::size_t size, std::string_view name) {
    return size == name.size() && std::memcmp(text, name.data(), size) == 0;
}
inline bool hasName(const Node* node, std::string_view name) {
    return sameName(node->name(), node->name_size(), name);
}
inline bool hasName(const Attribute* attribute, std::string_view name) {
    return sameName(attribute->name(), attribute->name_size(), name);
}

// sameText for an attribute's value. A numeric reference can put a zero
// byte inside a value, which then ends its text there, before its stored
// length.
inline bool hasValue(const Attribute* attribute, std::string_view text) {
    const char* value = attribute->value();
    return attribute->value_size() >= text.size() && value[text.size()] == '\0' &&
           std::memcmp(value, text.data(), text.size()) == 0;
}

// Asks the processor for the bytes that follow an element's record, ahead
// of a walk over it. The parser allocates an element's attributes and
// children right after the element, in document order, so these bytes hold
// what a walk over its first children reads. Changes nothing. The sizes fit
// the parser's record layout and the networks' shape, so they live here.
inline void prefetchBytes(const Node* element, std::size_t bytes) {
    const char* p = reinterpret_cast<const char*>(element);
    for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(p + at);
}

// Ahead of a walk over all of an element's children (an edge's entries).
inline void prefetchElement(const Node* element) { prefetchBytes(element, 4096); }

// Ahead of a few lookups among an element's first children (a node's name,
// levels and scale factor).
inline void prefetchElementHead(const Node* element) { prefetchBytes(element, 3072); }

// The '<' that opens an element: where diagnostics point. The parser never
// moves names, so this is the element's place in the text as loaded.
inline const char* startOf(const Node* element) { return element->name() - 1; }

}  // namespace quorvel
