// End tags that do not name the element they close. The parser (flags 0)
// takes any end tag as the end of the innermost open element, so "</nod>"
// closes "<node>"; the converter reads such a file as the parser does, and
// the checker and quorvel-verify refuse it, as every other XML tool does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/source.h"

namespace quorvel {

struct TagMismatch {
    const char* endTag;    // the '<' of the end tag
    const char* startTag;  // the '<' of the start tag it closes
};

struct TagNesting {
    std::vector<TagMismatch> mismatches;  // in document order
    const char* leftOpen = nullptr;       // the '<' of the innermost element open where the text ends
};

// The element name after a tag's '<' or "</", as the parser reads names
// (it leaves their bytes as they are when it parses in place).
std::string_view tagName(const char* tag);

// "the end tag </nod> does not match the start tag <node> at 3:5".
std::string describeMismatch(const Source& source, const TagMismatch& mismatch);

// "<node> is never closed: the file ends at 9:1 before its end tag", for
// the start tag `leftOpen` and the text's end `end`.
std::string describeLeftOpen(const Source& source, const char* leftOpen, const char* end);

}  // namespace quorvel
