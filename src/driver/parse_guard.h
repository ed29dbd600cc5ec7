// A scan of the loaded text, before the parser runs, for the inputs the
// parser cannot survive: it recurses once per element level, so very deep
// nesting would overflow the stack, and its DOCTYPE scan skips one byte
// after '[' unchecked, reading past the end of a text that stops there.
#pragma once

#include <cstddef>

namespace quorvel {

// Element nesting accepted in an input; real networks use fewer than ten.
constexpr std::size_t maxNestingDepth = 1000;

// Mirrors the parser's reading of the text (parse flags 0) without changing
// it. Throws FatalError (FailureKind::Syntax) at the first element nested
// deeper than `limit`, or at a DOCTYPE '[' that ends the text. Where the
// text is malformed in any other way it stops and leaves the report to the
// parser, which fails at the same place.
void guardParse(const char* text, std::size_t limit = maxNestingDepth);

}  // namespace quorvel
