/*
 * Writes and reads JSON text. The append functions add to a string: strings with quotes,
 * backslashes and control bytes escaped; numbers in shortest round-trip form, with non-finite
 * values written as the strings "nan", "inf" and "-inf"; and counts in decimal. JsonReader walks a
 * byte range. beginObject with nextKey, or beginArray with nextItem, drive loops whose shared
 * first_ flag decides whether a comma is due. string, number, count and value each read one item,
 * and every fault throws a Content failure at the current position.
 */
#include "base/json_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "base/failure.h"

namespace quorvel {

void appendJsonString(std::string& out, std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            out += "\\u00";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;  // UTF-8 and any other byte as it is
        }
    }
    out += '"';
}

void appendJsonNumber(std::string& out, double x) {
    if (std::isnan(x)) {
        out += "\"nan\"";
    } else if (std::isinf(x)) {
        out += x > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        char text[32];
        // to_chars without a precision gives the shortest text that reads back as the same double,
        // which fits in 32 bytes.
        const auto r = std::to_chars(text, text + sizeof text, x);
        out.append(text, r.ptr);
    }
}

void appendJsonCount(std::string& out, std::uint64_t n) {
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, n);
    out.append(text, r.ptr);
}

void appendJsonStrings(std::string& out, const std::vector<std::string>& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        appendJsonString(out, list[i]);
    }
    out += ']';
}

std::vector<std::string> JsonReader::strings() {
    std::vector<std::string> list;
    // Reads an array whose items must all be strings; any other item fails inside string().
    beginArray();
    while (nextItem()) list.push_back(string());
    return list;
}

// The failure carries the reader's current position as its place.
void JsonReader::fail(const std::string& message) const {
    throw Failure(FailureCause::Content, message, p_);
}

void JsonReader::space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
}

bool JsonReader::take(char c) {
    space();
    if (p_ < end_ && *p_ == c) {
        ++p_;
        return true;
    }
    return false;
}

void JsonReader::expect(char c, const char* what) {
    // At the end of the input the message says so, as in "expected ':', found the end of the
    // line".
    if (!take(c)) fail(std::string("expected ") + what + (p_ < end_ ? "" : ", found the end of the line"));
}

void JsonReader::beginObject() {
    expect('{', "an object");
    first_ = true;
}

bool JsonReader::nextKey(std::string_view& key) {
    // A '}' ends the object and clears first_, so that the next item of an enclosing object or
    // array must be preceded by a comma.
    if (take('}')) return first_ = false;
    if (!first_) expect(',', "',' or '}'");
    first_ = false;
    space();
    const char* start = p_;
    if (p_ >= end_ || *p_ != '"') fail("expected a key");
    // A key is taken as the raw bytes up to the next quote; a key with a backslash is rejected
    // rather than decoded, so the returned view can point into the input.
    const char* close = static_cast<const char*>(std::memchr(p_ + 1, '"', static_cast<std::size_t>(end_ - p_ - 1)));
    if (!close) fail("a key without its closing quote");
    if (std::memchr(p_ + 1, '\\', static_cast<std::size_t>(close - p_ - 1))) fail("a key with an escape");
    key = std::string_view(start + 1, static_cast<std::size_t>(close - start - 1));
    p_ = close + 1;
    expect(':', "':'");
    return true;
}

void JsonReader::beginArray() {
    expect('[', "an array");
    first_ = true;
}

bool JsonReader::nextItem() {
    if (take(']')) return first_ = false;
    if (!first_) expect(',', "',' or ']'");
    first_ = false;
    return true;
}

namespace {

// Encodes a code point in one to four UTF-8 bytes according to its range: for example, 0xe9 gives
// 0xc3 0xa9.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3f));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

}  // namespace

std::string JsonReader::string() {
    expect('"', "a string");
    std::string out;
    for (;;) {
        if (p_ >= end_) fail("a string without its closing quote");
        const char c = *p_++;
        if (c == '"') return out;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (p_ >= end_) fail("a string without its closing quote");
        const char e = *p_++;
        switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            auto hex4 = [&]() {
                std::uint32_t v = 0;
                if (end_ - p_ < 4) fail("a \\u escape needs four hexadecimal digits");
                const auto r = std::from_chars(p_, p_ + 4, v, 16);
                if (r.ptr != p_ + 4) fail("a \\u escape needs four hexadecimal digits");
                p_ += 4;
                return v;
            };
            std::uint32_t c32 = hex4();
            if (c32 >= 0xd800 && c32 < 0xdc00 && end_ - p_ >= 2 && p_[0] == '\\' && p_[1] == 'u') {
                p_ += 2;
                const std::uint32_t low = hex4();
                if (low < 0xdc00 || low >= 0xe000) fail("a lone surrogate in a \\u escape");
                c32 = 0x10000 + ((c32 - 0xd800) << 10) + (low - 0xdc00);
            }
            appendUtf8(out, c32);
            break;
        }
        // The pointer steps back so that the failure points at the escape letter.
        default: --p_; fail("an unknown escape in a string");
        }
    }
}

namespace {

bool numberByte(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

}  // namespace

const char* JsonReader::numberEnd() {
    const char* q = p_;
    while (q < end_ && numberByte(*q)) ++q;
    return q;
}

double JsonReader::number() {
    space();
    // Non-finite values come as the strings that appendJsonNumber writes; any other string rewinds
    // to its quote, so the failure points there.
    if (p_ < end_ && *p_ == '"') {
        const char* at = p_;
        const std::string word = string();
        if (word == "inf") return INFINITY;
        if (word == "-inf") return -INFINITY;
        if (word == "nan") return NAN;
        p_ = at;
        fail("expected a number");
    }
    // Most values of a run are small whole numbers (levels), which need no
    // general conversion: up to 15 digits are exact in a double.
    const char* q = p_;
    const bool negative = q < end_ && *q == '-';
    if (negative) ++q;
    const char* digits = q;
    std::uint64_t whole = 0;
    while (q < end_ && *q >= '0' && *q <= '9' && q - digits < 16) whole = whole * 10 + static_cast<std::uint64_t>(*q++ - '0');
    if (q > digits && q - digits < 16 && (q == end_ || !numberByte(*q)) && (*digits != '0' || q - digits == 1)) {
        p_ = q;
        const double x = static_cast<double>(whole);
        return negative ? -x : x;
    }
    double x = 0;
    q = numberEnd();
    // from_chars must use the whole run of number bytes, so "1.2.3" or "1-" fails instead of
    // stopping early.
    const auto r = std::from_chars(p_, q, x);
    if (r.ec != std::errc() || r.ptr != q || q == p_) fail("expected a number");
    p_ = q;
    return x;
}

std::uint64_t JsonReader::count() {
    space();
    std::uint64_t n = 0;
    const char* q = numberEnd();
    const auto r = std::from_chars(p_, q, n);
    // A sign, fraction or exponent stops from_chars short of the end and fails, as does a value
    // above 2^64 - 1, which sets an error.
    if (r.ec != std::errc() || r.ptr != q || q == p_) fail("expected a whole number from 0 to 2^64 - 1");
    p_ = q;
    return n;
}

// Checks and skips one value of any kind and returns its text as it stands in the input; objects
// and arrays recurse through nextKey and nextItem.
std::string_view JsonReader::value() {
    space();
    const char* start = p_;
    if (p_ >= end_) fail("expected a value, found the end of the line");
    if (*p_ == '"') {
        string();
    } else if (*p_ == '{') {
        beginObject();
        std::string_view key;
        while (nextKey(key)) value();
    } else if (*p_ == '[') {
        beginArray();
        while (nextItem()) value();
    } else if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) {
        number();
    } else {
        for (const char* word : {"true", "false", "null"}) {
            const std::size_t n = std::strlen(word);
            if (static_cast<std::size_t>(end_ - p_) >= n && std::memcmp(p_, word, n) == 0) {
                p_ += n;
                return std::string_view(start, n);
            }
        }
        fail("expected a value");
    }
    first_ = false;
    return std::string_view(start, static_cast<std::size_t>(p_ - start));
}

// Called after the top-level value: only spacing may follow it, so "{}x" fails at the x.
void JsonReader::finish() {
    space();
    if (p_ != end_) fail("more after the end of the value");
}

}  // namespace quorvel
