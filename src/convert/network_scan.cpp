#include "convert/network_scan.h"

#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "network/keys.h"
#include "network/numbers.h"
#include "xml/nesting_guard.h"
#include "xml/parser_bytes.h"
#include "xml/xml.h"

namespace quorvel {
namespace {

using namespace xml_bytes;

constexpr std::size_t nodeKeyCount = sizeof nodeKeys / sizeof nodeKeys[0];

// The attributes the loop reads, each of which must appear at most once on
// an element that is read: the parser would keep every copy, and the
// readers differ in which one they take.
constexpr unsigned Label = 1, Id = 2, SourceAttr = 4, TargetAttr = 8, NameAttr = 16, ValueAttr = 32, Arrow = 64;

struct Attributes {
    unsigned seen = 0;
    const char* label = nullptr;
    const char* id = nullptr;
    const char* source = nullptr;
    const char* target = nullptr;
    const char* name = nullptr;
    const char* value = nullptr;
    const char* arrow = nullptr;
};

// What an element of each depth reads: a top-level graph, its children
// (nodes, edges, and any element as a holder of the graph's settings),
// and their children (the entries, an edge's graphics).
enum class Role { Other, Graph, Node, Edge, Child };

class Scan {
public:
    Scan(Source& source, ScannedNetwork& network)
        : begin_(source.data()), end_(source.data() + source.size()), p_(begin_), network_(network) {}

    // False where the text leaves the subset (p_ is then where it stopped).
    bool run() {
        if (static_cast<unsigned char>(p_[0]) == 0xEF && static_cast<unsigned char>(p_[1]) == 0xBB &&
            static_cast<unsigned char>(p_[2]) == 0xBF)
            p_ += 3;
        for (;;) {
            skipWhitespace();
            if (p_ == end_) return open_.empty();
            if (*p_ != '<') return false;
            if (!markup()) return false;
        }
    }

    const char* stop() const { return p_; }

private:
    struct Open {
        const char* name;
        std::size_t size;
        Role role;
    };

    void skipWhitespace() {
        while (isWhitespace(static_cast<unsigned char>(*p_))) ++p_;
    }

    // Past the next `terminator` (of three bytes or fewer), never past the
    // end.
    bool skipPast(const char* terminator, std::size_t n) {
        for (; p_ + n <= end_; ++p_) {
            if (std::memcmp(p_, terminator, n) == 0) {
                p_ += n;
                return true;
            }
            if (!*p_) return false;
        }
        return false;
    }

    // At '<': a comment, a processing instruction, an element or an end tag.
    bool markup() {
        if (p_[1] == '?') {
            p_ += 2;
            return skipPast("?>", 2);
        }
        if (p_[1] == '!') {
            // Declarations and CDATA are the parser's alone.
            if (p_[2] != '-' || p_[3] != '-') return false;
            p_ += 4;
            return skipPast("-->", 3);
        }
        if (p_[1] == '/') return endTag();
        return element();
    }

    bool endTag() {
        if (open_.empty()) return false;
        const char* name = p_ + 2;
        char* q = p_ + 2;
        while (isNameByte(static_cast<unsigned char>(*q))) ++q;
        const Open& open = open_.back();
        if (static_cast<std::size_t>(q - name) != open.size || std::memcmp(name, open.name, open.size) != 0)
            return false;
        p_ = q;
        skipWhitespace();
        if (*p_ != '>') return false;
        ++p_;
        close(open.role);
        open_.pop_back();
        return content();
    }

    // Text up to the next '<'. The loop reads no text, but the parser
    // decodes it and may fail there.
    bool content() {
        if (open_.empty()) return true;
        const char* from = p_;
        bool references = false;
        while (*p_ != '<') {
            if (!*p_) return false;
            if (*p_ == '&') references = true;
            ++p_;
        }
        return !references || decode(from, p_).has_value();
    }

    Role roleOf(const char* name, std::size_t size) const {
        std::string_view tag(name, size);
        switch (open_.size()) {
        case 0: return tag == "graph" ? Role::Graph : Role::Other;
        case 1:
            if (open_.back().role != Role::Graph) return Role::Other;
            return tag == "node" ? Role::Node : tag == "edge" ? Role::Edge : Role::Child;
        case 2: {
            Role parent = open_.back().role;
            return parent == Role::Node || parent == Role::Edge || parent == Role::Child ? Role::Child : Role::Other;
        }
        default: return Role::Other;
        }
    }

    bool element() {
        ++p_;
        const char* name = p_;
        while (isNameByte(static_cast<unsigned char>(*p_))) ++p_;
        std::size_t size = static_cast<std::size_t>(p_ - name);
        if (!size) return false;
        std::string_view tag(name, size);
        Role role = roleOf(name, size);
        skipWhitespace();
        Attributes attributes;
        while (isAttributeNameByte(static_cast<unsigned char>(*p_))) {
            if (!attribute(role, tag, attributes)) return false;
        }
        bool empty;
        if (*p_ == '>') {
            empty = false;
            ++p_;
        } else if (p_[0] == '/' && p_[1] == '>') {
            empty = true;
            p_ += 2;
        } else {
            return false;
        }
        // Deep nesting is the parser's (and its guard's) to refuse.
        if (open_.size() + 1 >= maxNestingDepth) return false;
        open(role, tag, attributes);
        if (empty) {
            close(role);
            return content();
        }
        open_.push_back(Open{name, size, role});
        return content();
    }

    // Which attribute of an element of `role` is read, or 0.
    static unsigned readOf(Role role, std::string_view tag, std::string_view name) {
        if (role == Role::Other || role == Role::Graph) return 0;
        if (name == "name") return NameAttr;
        if (name == "value") return ValueAttr;
        if (role == Role::Node) return name == "label" ? Label : name == "id" ? Id : 0;
        if (role == Role::Edge) return name == "source" ? SourceAttr : name == "target" ? TargetAttr : 0;
        if (role == Role::Child && tag == "graphics" && name == "cy:targetArrow") return Arrow;
        return 0;
    }

    bool attribute(Role role, std::string_view tag, Attributes& attributes) {
        const char* name = p_;
        while (isAttributeNameByte(static_cast<unsigned char>(*p_))) ++p_;
        unsigned read = readOf(role, tag, std::string_view(name, static_cast<std::size_t>(p_ - name)));
        skipWhitespace();
        if (*p_ != '=') return false;
        ++p_;
        skipWhitespace();
        char quote = *p_;
        if (quote != '"' && quote != '\'') return false;
        char* value = ++p_;
        bool references = false;
        while (*p_ != quote) {
            if (!*p_) return false;
            if (*p_ == '&') references = true;
            ++p_;
        }
        char* close = p_++;
        skipWhitespace();
        if (!read) {
            // Unread, but the parser decodes it too and may fail there.
            return !references || decode(value, close).has_value();
        }
        if (attributes.seen & read) return false;
        attributes.seen |= read;
        const char* text;
        if (references || quote == '\'') {
            std::optional<std::string> decoded = decode(value, close);
            if (!decoded) return false;
            text = network_.decoded.emplace_back(std::move(*decoded)).c_str();
        } else {
            *close = '\0';
            text = value;
        }
        switch (read) {
        case Label: attributes.label = text; break;
        case Id: attributes.id = text; break;
        case SourceAttr: attributes.source = text; break;
        case TargetAttr: attributes.target = text; break;
        case NameAttr: attributes.name = text; break;
        case ValueAttr: attributes.value = text; break;
        case Arrow: attributes.arrow = text; break;
        }
        return true;
    }

    // The value's text as the parser decodes it, or nothing where it might
    // read it otherwise: only the five predefined references and numeric
    // ones of a code from 1 to 0x10FFFF in plain digits, to UTF-8.
    static std::optional<std::string> decode(const char* from, const char* to) {
        std::string text;
        for (const char* q = from; q < to;) {
            if (*q != '&') {
                text += *q++;
                continue;
            }
            std::string_view rest(q, static_cast<std::size_t>(to - q));
            static constexpr std::pair<std::string_view, char> named[] = {
                {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}, {"&gt;", '>'}, {"&lt;", '<'}};
            bool found = false;
            for (const auto& [reference, byte] : named) {
                if (rest.substr(0, reference.size()) == reference) {
                    text += byte;
                    q += reference.size();
                    found = true;
                    break;
                }
            }
            if (found) continue;
            if (rest.size() < 3 || rest[1] != '#') return std::nullopt;
            bool hex = rest[2] == 'x';
            const char* d = q + (hex ? 3 : 2);
            unsigned long code = 0;
            const char* digits = d;
            for (; d < to; ++d) {
                unsigned char c = static_cast<unsigned char>(*d);
                unsigned value;
                if (c >= '0' && c <= '9') value = c - '0';
                else if (hex && c >= 'a' && c <= 'f') value = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') value = c - 'A' + 10;
                else break;
                code = code * (hex ? 16 : 10) + value;
                if (code >= 0x110000) return std::nullopt;
            }
            // The parser also reads a-f as digits of a decimal reference.
            if (d == digits || d == to || *d != ';' || code == 0) return std::nullopt;
            appendUtf8(text, code);
            q = d + 1;
        }
        return text;
    }

    static void appendUtf8(std::string& text, unsigned long code) {
        auto byte = [&](unsigned long b) { text += static_cast<char>(static_cast<unsigned char>(b)); };
        if (code < 0x80) {
            byte(code);
        } else if (code < 0x800) {
            byte(0xC0 | (code >> 6));
            byte(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            byte(0xE0 | (code >> 12));
            byte(0x80 | ((code >> 6) & 0x3F));
            byte(0x80 | (code & 0x3F));
        } else {
            byte(0xF0 | (code >> 18));
            byte(0x80 | ((code >> 12) & 0x3F));
            byte(0x80 | ((code >> 6) & 0x3F));
            byte(0x80 | (code & 0x3F));
        }
    }

    // An element's start: what it adds to the network, and where its
    // children's readings go.
    void open(Role role, std::string_view tag, const Attributes& a) {
        switch (role) {
        case Role::Graph:
            settings_[0] = settings_[1] = nullptr;
            break;
        case Role::Node: {
            ScannedNode& node = network_.nodes.emplace_back();
            for (const char*& value : node.values) value = nullptr;
            if (a.label) network_.nodesByLabel.assign(a.label, &node);
            if (a.id) network_.nodesById.assign(a.id, &node);
            node_ = &node;
            holderEntry(a);
            break;
        }
        case Role::Edge: {
            ScannedEdge& edge = network_.edges.emplace_back();
            for (const char*& value : edge.entries.values) value = nullptr;
            edge.arrowType = nullptr;
            edge.source = a.source;
            edge.target = a.target;
            edge_ = &edge;
            graphicsSeen_ = false;
            holderEntry(a);
            break;
        }
        case Role::Child:
            if (open_.size() == 1) {
                holderEntry(a);
            } else {
                childEntry(open_.back().role, tag, a);
            }
            break;
        case Role::Other: break;
        }
    }

    // A child of a graph, as a holder of the graph's settings.
    void holderEntry(const Attributes& a) {
        if (!a.name || !a.value) return;
        for (std::size_t i = 0; i < 2; ++i)
            if (!settings_[i] && std::strcmp(a.name, graphKeys[i]) == 0) settings_[i] = a.value;
    }

    // A child of a node or an edge: an entry, or an edge's graphics.
    void childEntry(Role parent, std::string_view tag, const Attributes& a) {
        if (parent == Role::Node) {
            if (a.name && a.value)
                for (std::size_t i = 0; i < nodeKeyCount; ++i)
                    if (!node_->values[i] && std::strcmp(a.name, nodeKeys[i]) == 0) node_->values[i] = a.value;
        } else if (parent == Role::Edge) {
            ScannedEdge& edge = *edge_;
            if (a.name && a.value)
                for (std::size_t i = 0; i < EdgeEntries::Count; ++i)
                    if (!edge.entries.values[i] && std::strcmp(a.name, edgeKeys[i]) == 0) edge.entries.values[i] = a.value;
            if (tag == "graphics" && !graphicsSeen_) {
                graphicsSeen_ = true;
                edge.arrowType = a.arrow;
            }
        }
    }

    // An element's end: a graph's settings are decided.
    void close(Role role) {
        if (role != Role::Graph) return;
        if (settings_[0]) {
            network_.secondsPerPoint = readSetting(settings_[0]);
            network_.setsTime = true;
        }
        if (settings_[1]) {
            network_.timeScaleFactor = readSetting(settings_[1]);
            network_.setsTime = true;
        }
    }

    char* begin_;
    const char* end_;
    char* p_;
    ScannedNetwork& network_;
    std::vector<Open> open_;
    const char* settings_[2] = {nullptr, nullptr};  // of the graph being read
    ScannedNode* node_ = nullptr;                   // being read
    ScannedEdge* edge_ = nullptr;                   // being read
    bool graphicsSeen_ = false;                     // among its children
};

// Where a value was ended in place, the byte was its closing quote: single
// quoted values are never ended in place.
void restoreUpTo(char* begin, const char* end) {
    for (char* p = begin; p < end; ++p)
        if (!*p) *p = '"';
}

const ScannedNode* lookUp(const ScannedNodeIndex& index, std::string_view key) {
    const ScannedNodeIndex::Entry* entry = index.find(key);
    return entry ? entry->value : nullptr;
}

}  // namespace

ScannedEdge& ScannedEdges::emplace_back() {
    if (size_ == chunks_.size() * perChunk) chunks_.emplace_back(perChunk * sizeof(ScannedEdge));
    ScannedEdge* edge = reinterpret_cast<ScannedEdge*>(chunks_[size_ / perChunk].data()) + size_ % perChunk;
    ++size_;
    return *new (edge) ScannedEdge{};
}

void ScannedEdges::releaseBefore(std::size_t i) {
    while (released_ < i / perChunk && released_ < chunks_.size()) chunks_[released_++] = PageRegion();
}

const ScannedNode* ScannedNetwork::nodeByLabel(std::string_view label) const { return lookUp(nodesByLabel, label); }
const ScannedNode* ScannedNetwork::nodeById(std::string_view id) const { return lookUp(nodesById, id); }

bool scanNetwork(Source& source, ScannedNetwork& network) {
    Scan scan(source, network);
    if (scan.run()) return true;
    // The scan stops at the first zero byte that was there when loaded.
    restoreUpTo(source.data(), scan.stop());
    return false;
}

void restoreScannedSource(Source& source) { restoreUpTo(source.data(), source.data() + source.size()); }

}  // namespace quorvel
