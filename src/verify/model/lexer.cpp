/*
 * Splits a model text into tokens: names, integer and double literals, and punctuation and
 * operators, with white space and comments skipped. Lexer walks the text once with one index; each
 * round skips space and comments, then builds a token in place, starting at the current offset,
 * and sets its kind and length from the bytes its branch consumed. Symbols are matched through an
 * index of the punctuation table grouped by first byte, and bytes are classed by lookup tables
 * built at start-up. Each fault throws Failure (Content) at the place of its offset, and the last
 * token is always an End token at the text's end.
 */
#include "verify/model/lexer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bytes.h"
#include "base/failure.h"
#include "base/model_numbers.h"
#include "base/printable.h"

namespace quorvel::verify {
namespace {

// Longer spellings first, so that "<=" wins over "<".
struct Punctuation {
    const char* text;
    TokenKind kind;
};
// Any byte with no entry here, such as '@' or '$', is rejected in Lexer::symbol.
const Punctuation punctuation[] = {
    {"&&", TokenKind::AndAnd}, {"||", TokenKind::OrOr}, {"<=", TokenKind::LessEqual},
    {">=", TokenKind::GreaterEqual}, {"==", TokenKind::EqualEqual}, {"!=", TokenKind::NotEqual},
    {":=", TokenKind::ColonAssign}, {"+=", TokenKind::PlusAssign}, {"-=", TokenKind::MinusAssign},
    {"*=", TokenKind::StarAssign}, {"/=", TokenKind::SlashAssign}, {"%=", TokenKind::PercentAssign},
    {"++", TokenKind::PlusPlus}, {"--", TokenKind::MinusMinus},
    // Spelled out so that the message can name them.
    {"<<=", TokenKind::Unsupported}, {">>=", TokenKind::Unsupported}, {"&=", TokenKind::Unsupported},
    {"|=", TokenKind::Unsupported}, {"^=", TokenKind::Unsupported}, {"<<", TokenKind::Unsupported},
    {">>", TokenKind::Unsupported}, {"<?", TokenKind::Unsupported}, {">?", TokenKind::Unsupported},
    {"->", TokenKind::Unsupported}, {"**", TokenKind::Unsupported},
    {"(", TokenKind::LeftParen}, {")", TokenKind::RightParen}, {"[", TokenKind::LeftBracket},
    {"]", TokenKind::RightBracket}, {"{", TokenKind::LeftBrace}, {"}", TokenKind::RightBrace},
    {",", TokenKind::Comma}, {";", TokenKind::Semicolon}, {":", TokenKind::Colon},
    {"?", TokenKind::Question}, {".", TokenKind::Dot}, {"+", TokenKind::Plus}, {"-", TokenKind::Minus},
    {"*", TokenKind::Star}, {"/", TokenKind::Slash}, {"%", TokenKind::Percent}, {"!", TokenKind::Bang},
    {"<", TokenKind::Less}, {">", TokenKind::Greater}, {"=", TokenKind::Assign},
    {"&", TokenKind::Unsupported}, {"|", TokenKind::Unsupported}, {"^", TokenKind::Unsupported},
    {"~", TokenKind::Unsupported}, {"'", TokenKind::Unsupported}, {"#", TokenKind::Unsupported},
};

// The entries of `punctuation` by their first byte, in the table's order:
// a symbol is looked for among the few that can match.
struct PunctuationIndex {
    // begin[c] to begin[c + 1] is the range in `entries` of the symbols starting with byte c; the
    // 257th slot closes the range of byte 255. A byte with no symbol gets an empty range.
    std::uint8_t begin[257] = {};
    // Table indexes grouped by first byte, keeping the table's order, so "<<=" is still tried
    // before "<<" and "<".
    std::uint8_t entries[sizeof punctuation / sizeof *punctuation] = {};
    // Indexed by table entry, not by position in `entries`.
    std::uint8_t lengths[sizeof punctuation / sizeof *punctuation] = {};

    PunctuationIndex() {
        constexpr std::size_t count = sizeof punctuation / sizeof *punctuation;
        std::size_t n = 0;
        for (std::size_t c = 0; c < 256; ++c) {
            begin[c] = static_cast<std::uint8_t>(n);
            for (std::size_t e = 0; e < count; ++e) {
                // For '<' this collects "<=", "<<=", "<<", "<?", "<" in that order.
                if (static_cast<unsigned char>(punctuation[e].text[0]) != c) continue;
                entries[n] = static_cast<std::uint8_t>(e);
                lengths[e] = static_cast<std::uint8_t>(std::string_view(punctuation[e].text).size());
                ++n;
            }
        }
        begin[256] = static_cast<std::uint8_t>(n);
    }
};
const PunctuationIndex punctuationIndex;

// Checked after the whole name is scanned, so the message points at the name's first byte.
constexpr std::size_t maxNameLength = 4000;

// The bytes of a name and of white space, looked up rather than compared
// one class after another: the lexer's inner loops run over every byte.
struct ByteClasses {
    bool name[256] = {};
    bool space[256] = {};

    ByteClasses() {
        // Digits count as name bytes, but run only starts a name on isNameStart, so "x2" is one
        // name and "2x" is rejected in number.
        for (unsigned c = 0; c < 256; ++c) name[c] = isAsciiAlnum(static_cast<unsigned char>(c)) || c == '_';
        for (unsigned char c : {' ', '\t', '\n', '\r', '\f', '\v'}) space[c] = true;
    }
};
const ByteClasses byteClasses;

bool isNameStart(unsigned char c) { return isAsciiLetter(c) || c == '_'; }
bool isNameByte(unsigned char c) { return isAsciiAlnum(c) || c == '_'; }

class Lexer {
public:
    explicit Lexer(const PlacedText& text) : text_(text), s_(text.text()) {}

    // A 10-byte text reserves 7 tokens; tokens stay in the vector, so `t` is written where it is
    // kept.
    void run(std::vector<Token>& tokens) {
        tokens.clear();
        // About a token per three bytes in the labels quorvel writes: a
        // little more, so that a label's tokens are never moved.
        tokens.reserve(s_.size() / 2 + 2);
        for (;;) {
            skipSpace();
            // Made where it is kept: a token built aside and copied in is
            // read whole just after its number was written in part, which
            // stalls the copy.
            Token& t = tokens.emplace_back();
            t.offset = static_cast<std::uint32_t>(i_);
            // The token emplaced last keeps its default kind End and length 0, with its offset at
            // the text's size; it is the end marker the parsers look for.
            if (i_ >= s_.size()) return;
            unsigned char c = at(i_);
            if (isNameStart(c)) {
                const std::size_t n = s_.size();
                while (i_ < n && byteClasses.name[static_cast<unsigned char>(s_[i_])]) ++i_;
                if (i_ - t.offset > maxNameLength)
                    fail(t.offset, "a name longer than " + std::to_string(maxNameLength) + " characters");
                t.kind = TokenKind::Name;
            } else if (isAsciiDigit(c)) {
                number(t);
            } else if (c == '.' && isAsciiDigit(at(i_ + 1))) {
                std::size_t end = i_ + 1;
                while (isAsciiDigit(at(end))) ++end;
                fail(i_, "\"" + std::string(s_.substr(i_, end - i_)) + "\" is not a number: write 0" +
                             std::string(s_.substr(i_, end - i_)) + " (a digit before the point)");
            } else {
                t.kind = symbol(t.offset);
            }
            // Each branch has moved i_ past its token, symbol included, so the length is what it
            // consumed.
            t.length = static_cast<std::uint32_t>(i_ - t.offset);
        }
    }

private:
    // Lookahead past the end reads as 0 and never goes out of range; a real NUL byte also reads as
    // 0, and symbol treats it apart.
    unsigned char at(std::size_t i) const { return i < s_.size() ? static_cast<unsigned char>(s_[i]) : 0; }

    [[noreturn]] void fail(std::size_t offset, const std::string& message) const {
        throw Failure(FailureCause::Content, message, text_.place(offset));
    }

    void skipSpace() {
        const std::size_t n = s_.size();
        for (;;) {
            while (i_ < n && byteClasses.space[static_cast<unsigned char>(s_[i_])]) ++i_;
            // A line comment stops before its newline, which the next round skips as space.
            if (at(i_) == '/' && at(i_ + 1) == '/') {
                const void* end = std::memchr(s_.data() + i_, '\n', n - i_);
                i_ = end ? static_cast<std::size_t>(static_cast<const char*>(end) - s_.data()) : n;
            } else if (at(i_) == '/' && at(i_ + 1) == '*') {
                std::size_t end = s_.find("*/", i_ + 2);
                if (end == std::string_view::npos) fail(i_, "a comment \"/*\" that is never closed");
                i_ = end + 2;
            } else {
                return;
            }
        }
    }

    void number(Token& t) {
        const std::size_t start = i_;
        const NumberLiteral n = scanNumberLiteral(s_.substr(start));
        i_ = start + n.length;
        // The message spells one byte more than the literal's length.
        if (n.pointWithoutDigit) {
            const std::string spelled(s_.substr(start, n.length + 1));
            fail(start, "\"" + spelled + "\" is not a number: write " + spelled + "0 (a digit after the point)");
        }
        // "2AG" fails here as one bad name, not as the number 2 and then the name AG; a point
        // right after a real literal fails too.
        if (isNameByte(at(i_)) || (at(i_) == '.' && n.real)) {
            std::size_t end = i_;
            while (isNameByte(at(end))) ++end;
            fail(start, "\"" + printable(s_.substr(start, end - start)) +
                            "\" is not a name: a name must start with a letter or '_', not a digit "
                            "(a network node named like 2-AG or 14-3-3 gives such a name; rename the node)");
        }
        const std::string_view digits = s_.substr(start, n.length);
        if (n.real) {
            t.kind = TokenKind::Double;
            t.real = n.value;
            // The token's kind and value are set first, but the throw means the token is never
            // used.
            if (n.beyondRange) fail(start, "the number " + std::string(digits) + " is beyond the range of a double");
        } else {
            t.kind = TokenKind::Integer;
            // Beyond 2^31 nothing fits; 2^31 itself only after a minus sign.
            if (n.beyondRange) fail(start, "the number " + std::string(digits) + " is beyond the range of an int");
            t.integer = n.integer;
        }
    }

    TokenKind symbol(std::size_t offset) {
        unsigned char c = at(i_);
        // At most a handful of entries share a first byte, so this loop is short.
        for (std::size_t k = punctuationIndex.begin[c]; k < punctuationIndex.begin[c + 1]; ++k) {
            const std::size_t e = punctuationIndex.entries[k];
            // Compared byte by byte: at most three, and most symbols are one.
            const char* spelled = punctuation[e].text;
            const std::size_t length = punctuationIndex.lengths[e];
            std::size_t b = 1;  // the first byte is c
            while (b < length && at(i_ + b) == static_cast<unsigned char>(spelled[b])) ++b;
            if (b == length) {
                i_ += length;
                return punctuation[e].kind;
            }
        }
        // A character of several bytes is shown whole, never its first byte
        // alone, which would break the rest of the line on a terminal.
        const std::size_t n = c >= 0x80 ? utf8Length(s_.substr(i_)) : 0;
        // A printable ASCII byte is quoted; a character of several bytes is shown whole with a
        // hint; any other byte is shown through printable.
        std::string shown = c >= 0x20 && c < 0x7f ? std::string("'") + static_cast<char>(c) + "'"
                            : n > 1 ? "character '" + std::string(s_.substr(i_, n)) +
                                          "' (a name is ASCII letters, digits and '_')"
                                    : "byte " + printable(std::string_view(s_.substr(i_, 1)));
        // A NUL byte gets its own spelling, whatever the branch above chose.
        if (c == 0) shown = "byte \\x00";
        fail(offset, "unexpected " + shown);
    }

    const PlacedText& text_;
    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

// The result always ends with an End token, even for an empty text.
std::vector<Token> tokenize(const PlacedText& text) {
    std::vector<Token> tokens;
    Lexer(text).run(tokens);
    return tokens;
}

// run clears `tokens` first, so nothing from an earlier label stays behind.
void tokenize(const PlacedText& text, std::vector<Token>& tokens) { Lexer(text).run(tokens); }

// The End token has length 0, so its spelling is empty.
std::string_view spelling(const PlacedText& text, const Token& token) {
    return text.text().substr(token.offset, token.length);
}

}  // namespace quorvel::verify
