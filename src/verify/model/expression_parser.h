// Expressions with the model checker's precedence, lowest first:
//   ?:  (right)   imply   || or   && and   == !=   < <= > >=   + -   * / %
//   unary - ! not   then names, literals and parentheses.
// Assignment lists: "x = e, y += e, z++, w--".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "verify/model/lexer.h"
#include "verify/model/syntax.h"

namespace quorvel::verify {

class TokenStream {
public:
    TokenStream(const PlacedText& text, std::vector<Token> tokens);

    const PlacedText& text() const { return text_; }
    const Token& peek(std::size_t ahead = 0) const;
    Token next();
    bool accept(TokenKind kind);
    bool acceptWord(std::string_view word);
    bool atWord(std::string_view word, std::size_t ahead = 0) const;
    Token expect(TokenKind kind, const char* what);
    std::string_view spell(const Token& t) const { return spelling(text_, t); }
    // A description of the token for "expected X, found Y" messages.
    std::string describe(const Token& t) const;
    [[noreturn]] void fail(std::uint32_t offset, const std::string& message) const;
    // "expected WHAT, found ...", or that the operator found is not supported.
    [[noreturn]] void unexpected(const Token& t, const std::string& what) const;
    [[noreturn]] void failAt(const Token& t, const std::string& message) const { fail(t.offset, message); }

private:
    const PlacedText& text_;
    std::vector<Token> tokens_;
    std::size_t i_ = 0;
};

struct ExpressionOptions {
    bool queries = false;  // P.x and deadlock are allowed
};

std::unique_ptr<Expr> parseExpression(TokenStream& in, const ExpressionOptions& options = {});
std::vector<AssignmentSyntax> parseAssignments(TokenStream& in);

// The spelling of an operator for messages.
const char* operatorName(TokenKind kind);

}  // namespace quorvel::verify
