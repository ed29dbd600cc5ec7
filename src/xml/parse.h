// RapidXML's one door: a loaded source becomes a document parsed in place,
// or a located failure.
#pragma once

#include <memory>

#include "base/source.h"
#include "xml/xml.h"

namespace quorvel {

// Runs the nesting guard, then the parser (flags 0) over the source's
// bytes, which it rewrites. Throws Failure (NotXml) at the place the input
// stops being XML as the parser reads it. The document points into the
// source, which must outlive it.
std::unique_ptr<Document> parse(Source& source);

}  // namespace quorvel
