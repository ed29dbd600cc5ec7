/*
 * Turns the tag pointers that the nesting guard records into names and messages. tagName reads the
 * element name straight from the loaded text with the parser's own name bytes, and the two
 * describe functions place tags by line and column.
 */
#include "xml/tag_nesting.h"

#include "base/printable.h"
#include "xml/parser_bytes.h"
#include "xml/xml.h"

namespace quorvel {

std::string_view tagName(const char* tag) {
    // The second byte tells the form: for "</nod>" the name starts two bytes in, and for "<node"
    // one. A tag with no name bytes gives an empty view.
    const char* from = tag + (tag[1] == '/' ? 2 : 1);
    const char* to = from;
    while (xml_bytes::isNameByte(static_cast<unsigned char>(*to))) ++to;
    return std::string_view(from, static_cast<std::size_t>(to - from));
}

std::string describeMismatch(const Source& source, const TagMismatch& mismatch) {
    SourcePosition start = source.positionOf(mismatch.startTag);
    return "the end tag </" + printable(tagName(mismatch.endTag)) + "> does not match the start tag <" +
           printable(tagName(mismatch.startTag)) + "> at " + std::to_string(start.line) + ":" +
           std::to_string(start.column);
}

std::string describeLeftOpen(const Source& source, const char* leftOpen, const char* end) {
    SourcePosition at = source.positionOf(end);
    return "<" + printable(tagName(leftOpen)) + "> is never closed: the file ends at " + std::to_string(at.line) +
           ":" + std::to_string(at.column) + " before its end tag";
}

}  // namespace quorvel
