/*
 * Builds edits that insert markup into the original bytes. Positions come from parser pointers
 * mapped to offsets through LoadedText. The original text is scanned again where quotes, tag ends
 * or whitespace must be found exactly.
 */
#include "import/markup_insertion.h"

#include "import/element_extent.h"

namespace quorvel {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool allBlank(std::string_view text) {
    for (char c : text) {
        if (!isBlank(c)) return false;
    }
    return true;
}

const Node* firstChildElement(const Node* element) {
    for (const Node* child = element->first_node(); child; child = child->next_sibling()) {
        if (isElement(child)) return child;
    }
    return nullptr;
}

}  // namespace

Edit insertFirstChild(const LoadedText& text, const Node* element, const std::string& child) {
    StartTag tag = scanStartTag(text.original, text.offsetOf(startOf(element)));
    if (tag.selfClosing) {
        // "<node .../>" becomes "<node ...>CHILD</node>": the '/' gives way.
        std::string replacement = ">" + child + "</" + std::string(element->name(), element->name_size());
        // For `<node id="a"/>`, tag.end is just past '>', so tag.end - 2 is the '/'. It is
        // replaced by ">CHILD</node", and the original '>' closes the new end tag.
        return Edit{tag.end - 2, 1, replacement};
    }
    if (const Node* first = firstChildElement(element)) {
        std::size_t at = text.offsetOf(startOf(first));
        std::string_view between = text.original.substr(tag.end, at - tag.end);
        // The blanks between the start tag and the first child element, such as "\n    ", are
        // repeated before the new child, so it sits on its own line like its sibling. If anything
        // else lies between them, the child goes directly after the tag.
        if (allBlank(between)) return Edit{tag.end, 0, std::string(between) + child};
    }
    return Edit{tag.end, 0, child};
}

Edit appendAttribute(const LoadedText& text, const Node* element, std::string_view name, std::string_view value) {
    // Starts just past the element name. Each attribute then moves the position past its closing
    // quote, so it ends after the last attribute.
    std::size_t at = text.offsetOf(element->name()) + element->name_size();
    for (const Attribute* a = element->first_attribute(); a; a = a->next_attribute()) {
        // The value starts right after its opening quote in both copies;
        // its closing quote is the next one of the same kind.
        std::size_t valueStart = text.offsetOf(a->value());
        char quote = text.original[valueStart - 1];
        std::size_t close = text.original.find(quote, valueStart);
        if (close != std::string_view::npos) at = close + 1;
    }
    return Edit{at, 0, " " + std::string(name) + "=\"" + escapeAttributeValue(value) + "\""};
}

std::string_view indentationOf(std::string_view text, std::size_t at) {
    std::size_t begin = at;
    while (begin > 0 && (text[begin - 1] == ' ' || text[begin - 1] == '\t')) --begin;
    // If anything other than blanks or tabs precedes `at` on its line, the result is empty.
    if (begin > 0 && text[begin - 1] != '\n') return {};
    return text.substr(begin, at - begin);
}

}  // namespace quorvel
