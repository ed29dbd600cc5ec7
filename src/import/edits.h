// Changes to the text as loaded, kept apart from it until the end: the
// output is the input's own bytes with these spliced in, so that a user
// can compare the two line by line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

struct Edit {
    Edit(std::size_t at, std::size_t erase, std::string text) : at(at), erase(erase), text(std::move(text)) {}
    Edit(std::size_t at, std::string lead, const std::string& copy, std::size_t copyOf, std::vector<Edit> inner)
        : at(at), erase(0), text(lead + copy), copyOf(copyOf), lead(lead.size()), inner(std::move(inner)) {}

    std::size_t at;      // offset in the text as loaded
    std::size_t erase;   // bytes replaced from there (0 for an insertion)
    std::string text;
    // When `text` is, after `lead` bytes of its own, a copy of the text's
    // bytes from `copyOf` with `inner` applied (a group member copied into
    // the top graph): so that a place in the copy leads back to the original.
    std::size_t copyOf = std::string::npos;
    std::size_t lead = 0;
    std::vector<Edit> inner;
};

// The bytes of `text` from `begin` to `end` with the edits that fall in
// that range applied; edits at one offset keep their order in `edits`.
// Edits must not overlap.
std::string splice(std::string_view text, std::size_t begin, std::size_t end, const std::vector<Edit>& edits);

// Where the byte at `offset` of splice(text, begin, end, edits) came from
// in the text: its own place for a byte of the text, the original's for a
// byte of a copy, and the place it was put at for any other inserted byte.
std::size_t originalOffset(std::size_t begin, const std::vector<Edit>& edits, std::size_t offset);

// `value` written as an XML attribute value between double quotes, so
// that the parser reads back exactly these bytes.
std::string escapeAttributeValue(std::string_view value);

}  // namespace quorvel
