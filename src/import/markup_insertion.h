// Edits that add markup to an element of the input while leaving every
// byte around them as it was.
#pragma once

#include <string>
#include <string_view>

#include "import/edits.h"
#include "import/loaded_text.h"
#include "xml/xml.h"

namespace quorvel {

// Makes `child` (complete markup) the element's first child element. It
// takes the line break and indentation that precede the current first
// child, so it stands on a line of its own where the others do; an
// empty-element tag is opened and closed around it.
Edit insertFirstChild(const LoadedText& text, const Node* element, const std::string& child);

// Adds `name="value"` after the element's last attribute (or its name).
Edit appendAttribute(const LoadedText& text, const Node* element, std::string_view name, std::string_view value);

// The blanks and tabs that begin the line of `at`, when nothing else
// stands before `at` on it; else empty.
std::string_view indentationOf(std::string_view text, std::size_t at);

}  // namespace quorvel
