#include "driver/parse_guard.h"

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "driver/fatal_error.h"

namespace quorvel {
namespace {

using Tables = rapidxml::internal::lookup_tables<0>;

bool isWhitespace(unsigned char c) { return Tables::lookup_whitespace[c] != 0; }
bool isNameByte(unsigned char c) { return Tables::lookup_node_name[c] != 0; }
bool isAttributeNameByte(unsigned char c) { return Tables::lookup_attribute_name[c] != 0; }

class Scanner {
public:
    Scanner(const char* text, std::size_t limit)
        : p_(reinterpret_cast<const unsigned char*>(text)), limit_(limit) {}

    // Returns when the text ends or the parser would stop with an error.
    void run() {
        if (p_[0] == 0xEF && p_[1] == 0xBB && p_[2] == 0xBF) p_ += 3;
        std::size_t depth = 0;
        for (;;) {
            if (depth == 0) {
                while (isWhitespace(*p_)) ++p_;
                if (*p_ != '<') return;  // the end, or "expected <"
            } else {
                if (!skipText('<')) return;  // character data
                if (!*p_) return;
                if (p_[1] == '/') {
                    if (!closingTag()) return;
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
                // An empty-element tag is as deep as an element with content.
                if (depth + 1 > limit_) {
                    throw FatalError(FailureKind::Syntax,
                                     "elements nested deeper than " + std::to_string(limit_) +
                                         " levels",
                                     reinterpret_cast<const char*>(open));
                }
                if (opened) ++depth;
            }
            }
        }
    }

private:
    // Character data or an attribute value, up to `stop` or the end. The
    // parser replaces references as it reads and fails at a numeric one
    // beyond U+10FFFF or not closed by ';'; named ones cannot fail.
    bool skipText(unsigned char stop) {
        while (*p_ && *p_ != stop) {
            if (p_[0] == '&' && p_[1] == '#') {
                if (!numericReference()) return false;
            } else {
                ++p_;
            }
        }
        return true;
    }

    // At "&#". Like the parser: hexadecimal after "&#x" (lower-case x only),
    // and its one digit table for both bases, so "&#1a;" is decimal 20.
    bool numericReference() {
        p_ += 2;
        unsigned long base = 10;
        if (*p_ == 'x') {
            base = 16;
            ++p_;
        }
        unsigned long code = 0;
        for (unsigned char digit; (digit = Tables::lookup_digits[*p_]) != 0xFF; ++p_) code = code * base + digit;
        if (code >= 0x110000 || *p_ != ';') return false;
        ++p_;
        return true;
    }

    void skipWhitespace() {
        while (isWhitespace(*p_)) ++p_;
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
            // The internal subset: brackets are counted from the byte right
            // after '[', which may already close it ("[]").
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
            if (!skipText(quote)) return false;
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
};

}  // namespace

void guardParse(const char* text, std::size_t limit) { Scanner(text, limit).run(); }

}  // namespace quorvel
