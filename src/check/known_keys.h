// Whether a key is one the converter reads (network/keys.h), by the
// element whose entries hold it.
#pragma once

#include <string_view>

namespace quorvel::check {

enum class Holder { Graph, Node, Edge };

const char* holderName(Holder holder);  // "the graph", "nodes", "edges"

bool isKnownKey(Holder holder, std::string_view key);

// The nearest key `holder` is read for, when `key` is close enough to be
// a slip of the keyboard (letter case, blanks, a letter or two); else null.
const char* nearestKey(Holder holder, std::string_view key);

}  // namespace quorvel::check
