// Changes to the text as loaded, kept apart from it until the end: the
// output is the input's own bytes with these spliced in, so that a user
// can compare the two line by line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct Edit {
    std::size_t at;      // offset in the text as loaded
    std::size_t erase;   // bytes replaced from there (0 for an insertion)
    std::string text;
};

// The bytes of `text` from `begin` to `end` with the edits that fall in
// that range applied; edits at one offset keep their order in `edits`.
// Edits must not overlap.
std::string splice(std::string_view text, std::size_t begin, std::size_t end, const std::vector<Edit>& edits);

// `value` written as an XML attribute value between double quotes, so
// that the parser reads back exactly these bytes.
std::string escapeAttributeValue(std::string_view value);

}  // namespace quorvel
