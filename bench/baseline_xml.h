// The two readings the hand-written baselines make of a network, with
// RapidXML alone: they stand apart from quorvel's own layers on purpose,
// so that what they measure is not quorvel's code.
#pragma once

#include <cstdlib>
#include <cstring>

#include <rapidxml/rapidxml.hpp>

namespace baseline {

using Node = rapidxml::xml_node<char>;

// The value of the first `att` child of `element` named `name`, or null.
inline const char* att(const Node* element, const char* name) {
    for (const Node* a = element->first_node("att"); a; a = a->next_sibling("att")) {
        const auto* n = a->first_attribute("name");
        const auto* v = a->first_attribute("value");
        if (n && v && std::strcmp(n->value(), name) == 0) return v->value();
    }
    return nullptr;
}

inline double number(const char* text, double otherwise) { return text ? std::strtod(text, nullptr) : otherwise; }

}  // namespace baseline
