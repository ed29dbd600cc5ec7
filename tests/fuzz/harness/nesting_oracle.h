// A differential check of the nesting scan that runs before the parser.
// With the program's limit (1000 levels) a scan that loses track of the
// parser is only seen as a stack overflow on a deep input, far beyond the
// fuzzer's input sizes; with a tiny limit the same mistake shows on a few
// bytes.
#pragma once

#include <cstddef>
#include <string>

namespace quorvel::fuzz {

constexpr std::size_t oracleDepthLimit = 4;

// Runs the scan with `limit` and the parser on copies of `text`. Where the
// parser accepts the text, the scan must have rejected it exactly when the
// parsed tree nests elements deeper than `limit`; where the parser fails,
// the scan must not have rejected an element before that place. Returns
// what disagreed, or an empty text.
std::string checkNestingScan(const std::string& text, std::size_t limit = oracleDepthLimit);

}  // namespace quorvel::fuzz
