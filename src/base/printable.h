// Bytes taken from an input, made safe for a one-line diagnostic.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Control bytes and DEL become \xHH, so that a value can never break the
// line. Stops at the first zero byte.
std::string printable(const char* text);
std::string printable(std::string_view text);

}  // namespace quorvel
