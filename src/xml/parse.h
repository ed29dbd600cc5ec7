// RapidXML's one door: a loaded source becomes a document parsed in place,
// or a located failure.
#pragma once

#include <memory>

#include "base/source.h"
#include "xml/tag_nesting.h"
#include "xml/xml.h"

namespace quorvel {

// Runs the nesting guard, then the parser (flags 0) over the source's
// bytes, which it rewrites. Throws Failure (NotXml) at the place the input
// stops being XML as the parser reads it. The document points into the
// source, which must outlive it.
//
// With `tags`, the guard also records the end tags that do not match
// their start tags (filled before any failure is thrown), and an element
// left open fails at its start tag, naming the end of the text, rather
// than only at the end.
std::unique_ptr<Document> parse(Source& source, TagNesting* tags = nullptr);

// parse, refusing what the parser lets by as every other XML reader does:
// the first end tag that does not match its start tag fails (Syntax) at
// the end tag, before any later failure.
std::unique_ptr<Document> parseStrict(Source& source);

}  // namespace quorvel
