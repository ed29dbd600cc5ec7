// A scan of the loaded text, before the parser runs, for the inputs the
// parser cannot survive: it recurses once per element level, so very deep
// nesting would overflow the stack.
#pragma once

#include <cstddef>

namespace quorvel {

// Element nesting accepted in an input; real networks use fewer than ten.
constexpr std::size_t maxNestingDepth = 1000;

// Mirrors the parser's reading of the text (parse flags 0) without changing
// it. Throws Failure (FailureCause::NotXml) at the first element nested
// deeper than `limit`, and at a numeric character reference the parser
// cannot convert ("invalid numeric character entity"), which the parser
// itself would place in text it has already rewritten. Where the text is
// malformed in any other way it stops and leaves the report to the parser,
// which fails at the same place.
void guardParse(const char* text, std::size_t limit = maxNestingDepth);

}  // namespace quorvel
