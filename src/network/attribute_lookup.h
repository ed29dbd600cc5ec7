// The three ways a value is read from the parsed network. Results point
// into the parsed text; a value that is not there comes back as null.
//
// The two similar names do different things: getAttribute reads an XML
// attribute of the element itself (`id="n1"`), getAtt reads a network
// entry, an `att`-like child that pairs a `name` with a `value`.
#pragma once

#include <cstddef>
#include <string_view>

#include "xml/xml.h"

namespace quorvel {

// The value of the element's first attribute named `name`.
const char* getAttribute(const char* name, const Node* element);

// Among `first` and its following siblings (any element, not only `att`):
// the `value` of the first element that carries a `name` equal to `key` and a `value` (the last
// `value` attribute of that element counts).
const char* getAtt(const char* key, const Node* first);

// getAtt for several keys in one walk: values[i] becomes getAtt(keys[i],
// first). The entries of one element lie scattered in memory, and a walk
// per key would wait on the same cache lines again for every key.
void getAtts(const Node* first, const std::string_view* keys, const char** values, std::size_t count);

// The `cy:targetArrow` attribute of the first `graphics` element among
// `first` and its following siblings.
const char* getArrowType(const Node* first);

// The element getArrowType reads: the first `graphics` element among
// `first` and its following siblings, or null.
const Node* firstGraphics(const Node* first);

// The element whose `value` getAtt returns for `key`, or null.
const Node* findAttElement(const char* key, const Node* first);

}  // namespace quorvel
