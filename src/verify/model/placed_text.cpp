#include "verify/model/placed_text.h"

#include <cstring>

namespace quorvel::verify {
namespace {

// The bytes one reference at `p` decodes to and the bytes it is written
// in, as the XML parser (RapidXML, flags 0) translates them; 0 and 0 when
// `p` starts no reference it translates.
struct Reference {
    std::size_t decoded = 0;
    std::size_t written = 0;
};

Reference referenceAt(const char* p) {
    static const char* const named[] = {"&amp;", "&apos;", "&quot;", "&lt;", "&gt;"};
    for (const char* name : named) {
        std::size_t n = std::strlen(name);
        if (std::strncmp(p, name, n) == 0) return {1, n};
    }
    if (p[1] != '#') return {};
    const char* q = p + 2;
    unsigned long base = 10;
    if (*q == 'x') {
        base = 16;
        ++q;
    }
    unsigned long code = 0;
    for (;; ++q) {
        unsigned digit;
        if (*q >= '0' && *q <= '9') digit = static_cast<unsigned>(*q - '0');
        else if (*q >= 'a' && *q <= 'f') digit = static_cast<unsigned>(*q - 'a' + 10);
        else if (*q >= 'A' && *q <= 'F') digit = static_cast<unsigned>(*q - 'A' + 10);
        else break;
        code = code * base + digit;
    }
    if (*q != ';') return {};
    std::size_t bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    return {bytes, static_cast<std::size_t>(q + 1 - p)};
}

}  // namespace

PlacedText PlacedText::verbatim(std::string_view text, const char* where) {
    PlacedText t;
    t.text_ = text;
    t.where_ = where;
    return t;
}

PlacedText PlacedText::decoded(std::string_view text, const char* where, const char* written, bool cdata) {
    PlacedText t;
    t.text_ = text;
    t.where_ = where;
    t.written_ = cdata ? nullptr : written;
    return t;
}

const char* PlacedText::place(std::size_t offset) const {
    if (!written_) return where_ + offset;
    std::size_t in = 0;  // bytes of the written text
    std::size_t out = 0; // bytes of the decoded text
    if (offset >= walkedOut_) {
        in = walkedIn_;
        out = walkedOut_;
    }
    while (out < offset && written_[in]) {
        Reference r = written_[in] == '&' ? referenceAt(written_ + in) : Reference{};
        if (r.written == 0) {
            ++in;
            ++out;
            continue;
        }
        if (out + r.decoded > offset) break;
        in += r.written;
        out += r.decoded;
    }
    walkedIn_ = in;
    walkedOut_ = out;
    return where_ + in;
}

}  // namespace quorvel::verify
