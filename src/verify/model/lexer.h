// Tokens of the declaration, label and query language. Keywords come out
// as names; the parsers tell them apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "verify/model/placed_text.h"

namespace quorvel::verify {

enum class TokenKind : std::uint8_t {
    End,
    Name,
    Integer,
    Double,
    // punctuation
    LeftParen, RightParen, LeftBracket, RightBracket, LeftBrace, RightBrace,
    Comma, Semicolon, Colon, Question, Dot,
    // operators
    Plus, Minus, Star, Slash, Percent, Bang,
    Less, LessEqual, Greater, GreaterEqual, EqualEqual, NotEqual,
    AndAnd, OrOr,
    Assign, ColonAssign, PlusAssign, MinusAssign, StarAssign, SlashAssign, PercentAssign,
    PlusPlus, MinusMinus,
    // operators of the language that the built-in engine does not read
    Unsupported,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::uint32_t offset = 0;  // in the text
    std::uint32_t length = 0;
    std::int64_t integer = 0;  // Integer: the value, up to 2147483648
    double real = 0;           // Double
};

// Splits the whole text, skipping white space and comments. Throws Failure
// (Content) at a byte or literal the language does not have: "5." and
// ".5", a name that starts with a digit, an unterminated comment.
std::vector<Token> tokenize(const PlacedText& text);
// The same into `tokens`, replacing what they held: a reader of many
// labels reuses one vector rather than allocating one per label.
void tokenize(const PlacedText& text, std::vector<Token>& tokens);

std::string_view spelling(const PlacedText& text, const Token& token);

}  // namespace quorvel::verify
