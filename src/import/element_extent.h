// Where an element's tags sit in the text as loaded. The parser keeps no
// end positions, so these are found by scanning the unchanged bytes the
// way the parser reads them (flags 0): quoted attribute values, comments,
// CDATA, processing instructions and DOCTYPE declarations are passed over.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel {

struct StartTag {
    std::size_t end;    // just past its '>'
    bool selfClosing;   // ends in "/>"
};

struct ElementExtent {
    StartTag start;
    std::size_t closeTag;  // the '<' of its end tag; equals end when self-closing
    std::size_t end;       // just past the element
};

// `at` is the offset of the '<' that opens an element the parser accepted.
// Throws Failure (Content) where the text does not read as the parser read
// it, which only a text the parser did not accept can cause.
StartTag scanStartTag(std::string_view text, std::size_t at);
ElementExtent scanElement(std::string_view text, std::size_t at);

}  // namespace quorvel
