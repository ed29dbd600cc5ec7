// The converter's fixed diagnostic texts: the owning function names that
// messages quote and the checks' own texts. Users and scripts match on
// them, so they are spelled once, here, and no rename in the code can
// change a message.
#pragma once

#include <string>

#include "xml/xml.h"

namespace quorvel::messages {

constexpr const char* instantiateModel = "instantiateModel";
constexpr const char* getReactantName = "getReactantName";
constexpr const char* writeModel = "writeModel";

constexpr const char* checkIncrement = "inc && activation == (atoi(inc) > 0)";
constexpr const char* checkType = "type";
constexpr const char* checkScenario = "scenario";
constexpr const char* checkName = "name";
// The checks of a missing reactant (from, to, from1, from2) belong to the
// scenario roles of network/reaction_rules.h.

}  // namespace quorvel::messages

namespace quorvel {

// A failed check: "FUNCTION: check "CHECK" failed: DETAIL", at `where`.
[[noreturn]] void failCheck(const char* check, const char* function, const std::string& detail,
                            const char* where);

// Any other network failure: "FUNCTION: ELEMENT: WHAT", at the element.
[[noreturn]] void failAt(const char* function, const Node* element, const std::string& what);

}  // namespace quorvel
