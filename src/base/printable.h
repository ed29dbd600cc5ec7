// Bytes taken from an input, made safe for a one-line diagnostic.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// Control bytes, DEL and every byte that is not part of a well-formed
// UTF-8 sequence become \xHH, so that a value can never break the line nor
// the terminal's reading of the characters after it; a well-formed
// sequence is kept whole. Stops at the first zero byte.
std::string printable(const char* text);
std::string printable(std::string_view text);

// The length of the well-formed UTF-8 sequence that `text` starts with
// (1 for an ASCII byte), or 0 when it starts with none.
std::size_t utf8Length(std::string_view text);

}  // namespace quorvel
