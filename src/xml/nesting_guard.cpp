#include "xml/nesting_guard.h"

#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "base/failure.h"
#include "xml/parser_bytes.h"
#include "xml/tag_nesting.h"

namespace quorvel {
namespace {

using namespace xml_bytes;

// Bytes that neither end a stretch of character data or an attribute value
// (the zero terminator, `stop`) nor begin a reference.
struct PlainBytes {
    bool plain[256];
    constexpr explicit PlainBytes(unsigned char stop) : plain() {
        for (int c = 1; c < 256; ++c) plain[c] = c != stop && c != '&';
    }
};
constexpr PlainBytes plainInText('<');
constexpr PlainBytes plainInDoubleQuotes('"');
constexpr PlainBytes plainInSingleQuotes('\'');

// With `tags`, also pairs every end tag with its start tag; without, it
// costs the converter nothing, which reads such a file as the parser does.
class Scanner {
public:
    Scanner(const char* text, std::size_t limit, TagNesting* tags)
        : p_(reinterpret_cast<const unsigned char*>(text)), limit_(limit), tags_(tags) {}

    // Returns when the text ends or the parser would stop with an error.
    void run() {
        if (p_[0] == 0xEF && p_[1] == 0xBB && p_[2] == 0xBF) p_ += 3;
        std::size_t depth = 0;
        for (;;) {
            if (depth == 0) {
                while (isWhitespace(*p_)) ++p_;
                if (*p_ != '<') return;  // the end, or "expected <"
            } else {
                // Character data.
                if (!skipData(plainInText)) return;
                if (!*p_) {
                    // The parser says only "unexpected end of data", here.
                    if (tags_) tags_->leftOpen = reinterpret_cast<const char*>(open_.back());
                    return;
                }
                if (p_[1] == '/') {
                    const unsigned char* end = p_;
                    if (!closingTag()) return;
                    if (tags_) pairEndTag(end);
                    --depth;
                    continue;
                }
            }
            const unsigned char* open = p_++;
            switch (*p_) {
            case '?':
                ++p_;
                if (!skipPast("?>")) return;
                break;
            case '!':
                if (!markupDeclaration()) return;
                break;
            default: {
                bool opened = false;
                if (!elementStart(opened)) return;
                // An empty element adds no recursion, but it is one level
                // deeper all the same.
                if (depth + 1 > limit_) {
                    throw Failure(FailureCause::NotXml,
                                     "elements nested deeper than " + std::to_string(limit_) +
                                         " levels",
                                     reinterpret_cast<const char*>(open));
                }
                if (opened) {
                    ++depth;
                    if (tags_) open_.push_back(open);
                }
            }
            }
        }
    }

private:
    static std::string_view nameAt(const unsigned char* tag) {
        return tagName(reinterpret_cast<const char*>(tag));
    }

    // The parser closes the innermost open element whatever the end tag
    // names; so does this, noting where the names differ.
    void pairEndTag(const unsigned char* end) {
        const unsigned char* start = open_.back();
        open_.pop_back();
        if (nameAt(end) != nameAt(start))
            tags_->mismatches.push_back(
                TagMismatch{reinterpret_cast<const char*>(end), reinterpret_cast<const char*>(start)});
    }

    void skipWhitespace() {
        while (isWhitespace(*p_)) ++p_;
    }

    // In character data and attribute values the parser replaces references
    // as it reads; a numeric one it cannot replace stops it there, and the
    // error must not be passed by for one further on.
    bool skipByteOrReference() {
        if (p_[0] != '&' || p_[1] != '#') {
            ++p_;
            return true;
        }
        const unsigned char* q = p_ + 2;
        unsigned long base = 10;
        if (*q == 'x') {
            base = 16;
            ++q;
        }
        // As in the parser: 0-9, a-f and A-F count as digits in both forms
        // (so "&#1a;" is code 20), and the code may wrap.
        unsigned long code = 0;
        for (unsigned char d; (d = digitValue(*q)) != 0xFF; ++q) code = code * base + d;
        // The parser reports a code beyond Unicode where it would write the
        // character, a place in its rewritten text; the reference's own
        // place in the loaded text is the one to show.
        if (code >= 0x110000) {
            throw Failure(FailureCause::NotXml, "invalid numeric character entity",
                             reinterpret_cast<const char*>(p_));
        }
        if (*q != ';') return false;
        p_ = q + 1;
        return true;
    }

    // Up to the end of character data or an attribute value (or of the
    // text); plain bytes go by in a tight loop, references one by one.
    bool skipData(const PlainBytes& bytes) {
        for (;;) {
            while (bytes.plain[*p_]) ++p_;
            if (*p_ != '&') return true;
            if (!skipByteOrReference()) return false;
        }
    }

    bool skipPast(const char* terminator) {
        std::size_t n = std::char_traits<char>::length(terminator);
        for (;; ++p_) {
            if (!*p_) return false;
            std::size_t i = 0;
            while (i < n && p_[i] == static_cast<unsigned char>(terminator[i])) ++i;
            if (i == n) {
                p_ += n;
                return true;
            }
        }
    }

    bool startsWith(const char* word) const {
        for (std::size_t i = 0; word[i]; ++i)
            if (p_[i] != static_cast<unsigned char>(word[i])) return false;
        return true;
    }

    // At "</": the closing tag's name is not matched against anything.
    bool closingTag() {
        p_ += 2;
        while (isNameByte(*p_)) ++p_;
        skipWhitespace();
        if (*p_ != '>') return false;
        ++p_;
        return true;
    }

    // At "!" after '<': a comment, CDATA, a DOCTYPE or another "<!" node.
    bool markupDeclaration() {
        if (startsWith("!--")) {
            p_ += 3;
            return skipPast("-->");
        }
        if (startsWith("![CDATA[")) {
            p_ += 8;
            return skipPast("]]>");
        }
        if (startsWith("!DOCTYPE") && isWhitespace(p_[8])) {
            p_ += 9;
            return doctype();
        }
        ++p_;
        while (*p_ != '>') {
            if (!*p_) return false;
            ++p_;
        }
        ++p_;
        return true;
    }

    bool doctype() {
        while (*p_ != '>') {
            if (!*p_) return false;
            if (*p_ != '[') {
                ++p_;
                continue;
            }
            // Like the parser, look at the very next byte: it may already
            // close the subset, as in "[]".
            ++p_;
            for (int nested = 1; nested > 0; ++p_) {
                if (*p_ == '[') ++nested;
                else if (*p_ == ']') --nested;
                else if (!*p_) return false;
            }
        }
        ++p_;
        return true;
    }

    // After '<' of an element: its name and attributes, then ">" (opened)
    // or "/>".
    bool elementStart(bool& opened) {
        if (!isNameByte(*p_)) return false;
        while (isNameByte(*p_)) ++p_;
        skipWhitespace();
        while (isAttributeNameByte(*p_)) {
            while (isAttributeNameByte(*p_)) ++p_;
            skipWhitespace();
            if (*p_ != '=') return false;
            ++p_;
            skipWhitespace();
            unsigned char quote = *p_;
            if (quote != '\'' && quote != '"') return false;
            ++p_;
            if (!skipData(quote == '"' ? plainInDoubleQuotes : plainInSingleQuotes)) return false;
            if (*p_ != quote) return false;
            ++p_;
            skipWhitespace();
        }
        if (*p_ == '>') {
            ++p_;
            opened = true;
            return true;
        }
        if (*p_ == '/' && p_[1] == '>') {
            p_ += 2;
            return true;
        }
        return false;
    }

    const unsigned char* p_;
    std::size_t limit_;
    TagNesting* tags_;
    std::vector<const unsigned char*> open_;  // the '<' of each open element, with `tags`
};

}  // namespace

void guardParse(const char* text, std::size_t limit, TagNesting* tags) { Scanner(text, limit, tags).run(); }

}  // namespace quorvel
