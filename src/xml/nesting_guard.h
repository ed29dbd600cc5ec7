// A scan of the loaded text, before the parser runs, for the inputs the
// parser cannot survive: it recurses once per element level, so very deep
// nesting would overflow the stack.
#pragma once

#include <cstddef>

namespace quorvel {

// Element nesting accepted in an input; real networks use fewer than ten.
constexpr std::size_t maxNestingDepth = 1000;

struct TagNesting;

// Mirrors the parser's reading of the text (parse flags 0) without changing
// it. Throws Failure (FailureCause::NotXml) at the first element nested
// deeper than `limit`, and at a numeric character reference the parser
// cannot convert ("invalid numeric character entity"), which the parser
// itself would place in text it has already rewritten. Where the text is
// malformed in any other way it stops and leaves the report to the parser,
// which fails at the same place.
//
// With `tags` it also records every end tag whose name differs from its
// start tag's, which the parser lets by, and the start tag of the
// innermost element still open where the text ends, which the parser
// reports only at the end.
void guardParse(const char* text, std::size_t limit = maxNestingDepth, TagNesting* tags = nullptr);

}  // namespace quorvel
