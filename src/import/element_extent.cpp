#include "import/element_extent.h"

#include "base/failure.h"

namespace quorvel {
namespace {

[[noreturn]] void ranOut() {
    throw Failure(FailureCause::Content, "cannot find the end of an element the parser accepted");
}

// Offset just past the first `marker` at or after `from`.
std::size_t pastMarker(std::string_view text, std::size_t from, std::string_view marker) {
    std::size_t found = text.find(marker, from);
    if (found == std::string_view::npos) ranOut();
    return found + marker.size();
}

// A DOCTYPE declaration ends at the first '>' outside square brackets.
std::size_t pastDoctype(std::string_view text, std::size_t from) {
    std::size_t depth = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        else if (text[i] == ']' && depth > 0) --depth;
        else if (text[i] == '>' && depth == 0) return i + 1;
    }
    ranOut();
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t pastBlanks(std::string_view text, std::size_t i) {
    while (i < text.size() && isBlank(text[i])) ++i;
    return i;
}

// A byte the parser takes into an element or attribute name: anything but
// blanks, a zero byte and the given delimiters.
bool isNameByte(char c, std::string_view delimiters) {
    return !isBlank(c) && c != '\0' && delimiters.find(c) == std::string_view::npos;
}

bool startsAt(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.compare(at, prefix.size(), prefix) == 0;
}

}  // namespace

StartTag scanStartTag(std::string_view text, std::size_t at) {
    // The parser's grammar, not XML's: a name may hold quotes, so a quote
    // opens a value only after an attribute's '='.
    std::size_t i = at + 1;
    while (i < text.size() && isNameByte(text[i], "/>?")) ++i;
    while (true) {
        i = pastBlanks(text, i);
        if (i >= text.size()) ranOut();
        if (!isNameByte(text[i], "/<>=?!")) break;
        while (i < text.size() && isNameByte(text[i], "/<>=?!")) ++i;
        i = pastBlanks(text, i);
        if (i >= text.size() || text[i] != '=') ranOut();
        i = pastBlanks(text, i + 1);
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) ranOut();
        std::size_t close = text.find(text[i], i + 1);
        if (close == std::string_view::npos) ranOut();
        i = close + 1;
    }
    if (text[i] == '>') return StartTag{i + 1, false};
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '>') return StartTag{i + 2, true};
    ranOut();
}

ElementExtent scanElement(std::string_view text, std::size_t at) {
    StartTag start = scanStartTag(text, at);
    if (start.selfClosing) return ElementExtent{start, start.end, start.end};
    std::size_t depth = 1;
    std::size_t i = start.end;
    while (true) {
        std::size_t open = text.find('<', i);
        if (open == std::string_view::npos) ranOut();
        if (startsAt(text, open, "</")) {
            std::size_t end = pastMarker(text, open, ">");
            if (--depth == 0) return ElementExtent{start, open, end};
            i = end;
        } else if (startsAt(text, open, "<!--")) {
            i = pastMarker(text, open + 4, "-->");
        } else if (startsAt(text, open, "<![CDATA[")) {
            i = pastMarker(text, open + 9, "]]>");
        } else if (startsAt(text, open, "<?")) {
            i = pastMarker(text, open + 2, "?>");
        } else if (startsAt(text, open, "<!DOCTYPE") && open + 9 < text.size() && isBlank(text[open + 9])) {
            i = pastDoctype(text, open + 10);
        } else if (startsAt(text, open, "<!")) {
            // Any other declaration ends at its first '>'.
            i = pastMarker(text, open + 2, ">");
        } else {
            StartTag inner = scanStartTag(text, open);
            if (!inner.selfClosing) ++depth;
            i = inner.end;
        }
    }
}

}  // namespace quorvel
