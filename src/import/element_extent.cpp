#include "import/element_extent.h"

#include "base/failure.h"

namespace quorvel {
namespace {

[[noreturn]] void ranOut() {
    throw Failure(FailureKind::Content, "the text ends inside an element the parser accepted");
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

bool startsAt(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.compare(at, prefix.size(), prefix) == 0;
}

}  // namespace

StartTag scanStartTag(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            std::size_t close = text.find(c, i + 1);
            if (close == std::string_view::npos) ranOut();
            i = close;
        } else if (c == '>') {
            return StartTag{i + 1, text[i - 1] == '/'};
        }
    }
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
        } else if (startsAt(text, open, "<!")) {
            i = pastDoctype(text, open + 2);
        } else {
            StartTag inner = scanStartTag(text, open);
            if (!inner.selfClosing) ++depth;
            i = inner.end;
        }
    }
}

}  // namespace quorvel
