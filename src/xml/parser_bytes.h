// The parser's own classes of bytes, for the readers that go over the
// bytes before it (the nesting guard, the converter's scan): a byte they
// take as whitespace or as part of a name is one the parser takes so.
#pragma once

#include <rapidxml/rapidxml.hpp>

namespace quorvel::xml_bytes {

using Tables = rapidxml::internal::lookup_tables<0>;

inline bool isWhitespace(unsigned char c) { return Tables::lookup_whitespace[c] != 0; }
inline bool isNameByte(unsigned char c) { return Tables::lookup_node_name[c] != 0; }
inline bool isAttributeNameByte(unsigned char c) { return Tables::lookup_attribute_name[c] != 0; }
// A hexadecimal digit's value, 255 for any other byte.
inline unsigned char digitValue(unsigned char c) { return Tables::lookup_digits[c]; }

}  // namespace quorvel::xml_bytes
