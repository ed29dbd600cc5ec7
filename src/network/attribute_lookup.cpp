/*
 * Reads values out of the parsed XML tree by walking sibling and attribute lists in order.
 * getAttribute reads an element's own attribute. getAtt, getAtts and findAttElement scan child
 * elements for a name/value entry through entryValue, and firstGraphics and getArrowType find the
 * first `graphics` child. Nothing is cached, so each call costs a full walk.
 */
#include "network/attribute_lookup.h"

namespace quorvel {

const char* getAttribute(const char* name, const Node* element) {
    std::string_view wanted(name);
    for (const Attribute* a = element->first_attribute(); a; a = a->next_attribute()) {
        if (hasName(a, wanted)) return a->value();
    }
    return nullptr;
}

namespace {

// The `value` an element pairs with a `name` of `wanted` (its last `value`
// attribute), or null when it has no such name or no value.
inline const char* entryValue(const Node* element, std::string_view wanted) {
    // `name` and `value` may come in either order, so the verdict waits until every attribute has
    // been seen.
    bool matches = false;
    const char* candidate = nullptr;
    for (const Attribute* a = element->first_attribute(); a; a = a->next_attribute()) {
        if (hasName(a, "name")) {
            if (hasValue(a, wanted)) matches = true;
        } else if (hasName(a, "value")) {
            candidate = a->value();
        }
    }
    return matches ? candidate : nullptr;
}

}  // namespace

const char* getAtt(const char* key, const Node* first) {
    std::string_view wanted(key);
    for (const Node* child = first; child; child = child->next_sibling()) {
        if (!isElement(child)) continue;
        // An element whose name matches but which has no value is passed over, and the walk goes
        // on to later siblings.
        if (const char* value = entryValue(child, wanted)) return value;
    }
    return nullptr;
}

void getAtts(const Node* first, const std::string_view* keys, const char** values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) values[i] = nullptr;
    // `missing` counts the keys still unfilled, so the walk stops once every key has a value; with
    // a count of 0 it never starts.
    std::size_t missing = count;
    for (const Node* child = first; child && missing; child = child->next_sibling()) {
        if (!isElement(child)) continue;
        const char* candidate = nullptr;
        for (const Attribute* a = child->first_attribute(); a; a = a->next_attribute()) {
            if (hasName(a, "value")) candidate = a->value();
        }
        // As in getAtt, an element without a value fills no key even when its name matches.
        if (!candidate) continue;
        for (const Attribute* a = child->first_attribute(); a; a = a->next_attribute()) {
            if (!hasName(a, "name")) continue;
            for (std::size_t i = 0; i < count; ++i) {
                // The `!values[i]` test keeps the first element for each key and lowers `missing`
                // once per key; two keys with equal text are both filled by the same entry.
                if (!values[i] && hasValue(a, keys[i])) {
                    values[i] = candidate;
                    --missing;
                }
            }
        }
    }
}

const Node* firstGraphics(const Node* first) {
    for (const Node* child = first; child; child = child->next_sibling()) {
        if (isElement(child) && hasName(child, "graphics")) return child;
    }
    return nullptr;
}

// The same walk as firstGraphics, kept in line: the converter calls this
// once per reaction.
const char* getArrowType(const Node* first) {
    for (const Node* child = first; child; child = child->next_sibling()) {
        if (isElement(child) && hasName(child, "graphics")) return getAttribute("cy:targetArrow", child);
    }
    return nullptr;
}

const Node* findAttElement(const char* key, const Node* first) {
    std::string_view wanted(key);
    for (const Node* child = first; child; child = child->next_sibling()) {
        if (isElement(child) && entryValue(child, wanted)) return child;
    }
    return nullptr;
}

}  // namespace quorvel
