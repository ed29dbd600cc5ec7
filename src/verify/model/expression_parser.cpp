/*
 * Parses expressions and assignment lists from a TokenStream by recursive descent into Expr trees.
 * Precedence runs from the conditional ?: through imply, || or "or", && or "and", equality,
 * comparison, additive and multiplicative operators down to unary, postfix and primary forms. Each
 * binary node records its tree depth, and Deeper counts the parser's own recursion, so both are
 * capped. TokenStream is a cursor that stays on its last token once it reaches it, and it raises
 * every syntax error as a Content Failure placed in the text. Queries enable deadlock, P.member
 * and leads-to, and reject the model checker's query keywords as names.
 */
#include "verify/model/expression_parser.h"

#include <algorithm>

#include "base/failure.h"
#include "base/model_numbers.h"
#include "base/printable.h"

namespace quorvel::verify {
namespace {

// Deeper nesting is refused rather than recursed into, so that no input
// can exhaust the stack: parentheses and unary operators, which the parser
// recurses into, and trees of any shape, which the compiler recurses into
// (a long chain of && is as deep as it is long).
constexpr unsigned maxDepth = 200;
// Caps a node's depth, counted as 1 plus its deepest child's, and is checked whenever a binary or
// conditional node is built.
constexpr unsigned maxTreeDepth = 1000;

// Words the model checker's queries reserve, though a model may declare them.
bool isQueryKeyword(std::string_view word) {
    for (const char* k : {"control", "control_t", "foreach", "imitate", "loadStrategy", "maxE", "maxPr", "minE", "minPr",
                          "numOf", "Pr", "sat", "saveStrategy", "simulate", "strategy", "under", "X"})
        if (word == k) return true;
    return false;
}

class Parser {
public:
    Parser(TokenStream& in, const ExpressionOptions& options) : in_(in), options_(options) {}

    // The ?: form is right-associative, because both branches call expression again, so a ? b : c
    // ? d : e nests to the right. Its condition is an implication.
    std::unique_ptr<Expr> expression() {
        Deeper guard(*this, in_.peek().offset);
        auto condition = implication();
        if (in_.peek().kind != TokenKind::Question) return condition;
        Token question = in_.next();
        auto node = make(ExprKind::Conditional, condition->offset, question.offset);
        node->a = std::move(condition);
        node->b = expression();
        in_.expect(TokenKind::Colon, "':' of the conditional");
        node->c = expression();
        node->end = node->c->end;
        node->depth = 1 + std::max({node->a->depth, node->b->depth, node->c->depth});
        if (node->depth > maxTreeDepth)
            in_.fail(question.offset, "expression nested deeper than " + std::to_string(maxTreeDepth) + " levels");
        return node;
    }

private:
    // Counts the parser's recursion for the lifetime of a scope, and throws once the count passes
    // maxDepth.
    struct Deeper {
        Deeper(Parser& p, std::uint32_t offset) : p_(p) {
            if (++p_.depth_ > maxDepth)
                p_.in_.fail(offset, "expression nested deeper than " + std::to_string(maxDepth) + " levels");
        }
        ~Deeper() { --p_.depth_; }
        Parser& p_;
    };

    std::unique_ptr<Expr> make(ExprKind kind, std::uint32_t offset, std::uint32_t opOffset) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->offset = offset;
        e->opOffset = opOffset;
        return e;
    }

    // Checks the depth before the node takes ownership of its children, so an over-deep tree fails
    // at its operator.
    std::unique_ptr<Expr> binary(ExprKind kind, TokenKind op, std::uint32_t opOffset, std::unique_ptr<Expr> a,
                                 std::unique_ptr<Expr> b) {
        auto node = make(kind, a->offset, opOffset);
        node->op = op;
        node->end = b->end;
        node->depth = 1 + std::max(a->depth, b->depth);
        if (node->depth > maxTreeDepth)
            in_.fail(opOffset, "expression nested deeper than " + std::to_string(maxTreeDepth) + " levels");
        node->a = std::move(a);
        node->b = std::move(b);
        return node;
    }

    // imply binds looser than ||. The loop makes it left-associative, so a imply b imply c is (a
    // imply b) imply c.
    std::unique_ptr<Expr> implication() {
        auto left = disjunction();
        while (in_.atWord("imply")) {
            Token t = in_.next();
            // The op field is unused here, because the kind Implies alone marks the node.
            left = binary(ExprKind::Implies, TokenKind::End, t.offset, std::move(left), disjunction());
        }
        return left;
    }

    std::unique_ptr<Expr> disjunction() {
        auto left = conjunction();
        for (;;) {
            const Token& t = in_.peek();
            // The word "or" is an alternative spelling of ||; both produce an OrOr node.
            if (t.kind != TokenKind::OrOr && !in_.atWord("or")) return left;
            Token op = in_.next();
            left = binary(ExprKind::Binary, TokenKind::OrOr, op.offset, std::move(left), conjunction());
        }
    }

    std::unique_ptr<Expr> conjunction() {
        auto left = equality();
        for (;;) {
            const Token& t = in_.peek();
            if (t.kind != TokenKind::AndAnd && !in_.atWord("and")) return left;
            Token op = in_.next();
            left = binary(ExprKind::Binary, TokenKind::AndAnd, op.offset, std::move(left), equality());
        }
    }

    // Parses one left-associative precedence level: operands come from next, joined by any of ops.
    // a - b - c becomes (a - b) - c.
    template <typename Next>
    std::unique_ptr<Expr> level(Next next, std::initializer_list<TokenKind> ops) {
        auto left = (this->*next)();
        for (;;) {
            TokenKind k = in_.peek().kind;
            bool found = false;
            for (TokenKind op : ops) found = found || op == k;
            if (!found) return left;
            Token op = in_.next();
            left = binary(ExprKind::Binary, op.kind, op.offset, std::move(left), (this->*next)());
        }
    }

    std::unique_ptr<Expr> equality() {
        return level(&Parser::comparison, {TokenKind::EqualEqual, TokenKind::NotEqual});
    }
    std::unique_ptr<Expr> comparison() {
        return level(&Parser::additive,
                     {TokenKind::Less, TokenKind::LessEqual, TokenKind::Greater, TokenKind::GreaterEqual});
    }
    std::unique_ptr<Expr> additive() { return level(&Parser::multiplicative, {TokenKind::Plus, TokenKind::Minus}); }
    std::unique_ptr<Expr> multiplicative() {
        return level(&Parser::unary, {TokenKind::Star, TokenKind::Slash, TokenKind::Percent});
    }

    // Handles prefix -, ! and the word "not". Their recursion is bounded by the Deeper guard
    // rather than by the tree depth.
    std::unique_ptr<Expr> unary() {
        const Token& t = in_.peek();
        bool minus = t.kind == TokenKind::Minus;
        bool negation = t.kind == TokenKind::Bang || in_.atWord("not");
        if (!minus && !negation) return postfix();
        Deeper guard(*this, t.offset);
        Token op = in_.next();
        // -2147483648 is the one place the literal 2147483648 may stand.
        if (minus && in_.peek().kind == TokenKind::Integer && !intLiteralFits(in_.peek().integer, false)) {
            Token literal = in_.next();
            auto node = make(ExprKind::Integer, op.offset, op.offset);
            node->integer = -2147483648LL;
            node->end = literal.offset + literal.length;
            return node;
        }
        auto node = make(ExprKind::Unary, op.offset, op.offset);
        node->op = minus ? TokenKind::Minus : TokenKind::Bang;
        node->a = unary();
        node->end = node->a->end;
        node->depth = 1 + node->a->depth;
        return node;
    }

    std::unique_ptr<Expr> postfix() {
        auto e = primary();
        const Token& t = in_.peek();
        // In a query, "-->" after a formula is leads-to, for the query reader.
        bool leadsTo = options_.queries && t.kind == TokenKind::MinusMinus && in_.peek(1).kind == TokenKind::Greater;
        if ((t.kind == TokenKind::PlusPlus || t.kind == TokenKind::MinusMinus) && !leadsTo)
            in_.failAt(t, std::string("\"") + operatorName(t.kind) +
                              "\" inside an expression is not supported by the built-in engine (only as an assignment of its own)");
        if (t.kind == TokenKind::LeftBracket)
            in_.failAt(t, "arrays are not supported by the built-in engine");
        // Rewrites the Name node in place: name keeps the process, member holds the part after the
        // dot, and end moves past it.
        if (t.kind == TokenKind::Dot && e->kind == ExprKind::Name) {
            if (!options_.queries)
                in_.failAt(t, "\".\" (a process's location or variable) is only allowed in queries");
            in_.next();
            Token member = in_.expect(TokenKind::Name, "a location or variable name after '.'");
            e->kind = ExprKind::Member;
            e->member = std::string(in_.spell(member));
            e->end = member.offset + member.length;
        }
        return e;
    }

    // Parses literals, parenthesised expressions, true and false, deadlock in queries, and plain
    // names, and gives specific errors for calls and for assignments used as values.
    std::unique_ptr<Expr> primary() {
        Token t = in_.peek();
        switch (t.kind) {
        case TokenKind::Integer: {
            in_.next();
            // A literal on its own must fit an int; only the minus in unary can bring in the one
            // larger magnitude.
            if (!intLiteralFits(t.integer, false))
                in_.failAt(t, "the number 2147483648 is beyond the range of an int (only -2147483648 is allowed)");
            auto e = make(ExprKind::Integer, t.offset, t.offset);
            e->integer = t.integer;
            e->end = t.offset + t.length;
            return e;
        }
        case TokenKind::Double: {
            in_.next();
            auto e = make(ExprKind::Double, t.offset, t.offset);
            e->real = t.real;
            e->end = t.offset + t.length;
            return e;
        }
        case TokenKind::LeftParen: {
            in_.next();
            auto e = expression();
            Token close = in_.expect(TokenKind::RightParen, "')'");
            // Widens the inner node to include its parentheses, so the compiler's textOf quotes
            // them too.
            e->offset = t.offset;
            e->end = close.offset + close.length;
            return e;
        }
        case TokenKind::Name: {
            std::string_view word = in_.spell(t);
            in_.next();
            auto e = make(ExprKind::Name, t.offset, t.offset);
            e->end = t.offset + t.length;
            if (word == "true" || word == "false") {
                e->kind = ExprKind::Boolean;
                e->integer = word == "true";
                return e;
            }
            // Outside queries, "deadlock" is an ordinary name that the compiler looks up like any
            // other.
            if (word == "deadlock" && options_.queries) {
                e->kind = ExprKind::Deadlock;
                return e;
            }
            if (options_.queries && isQueryKeyword(word))
                in_.failAt(t, "\"" + std::string(word) + "\" is a keyword of the model checker's queries: a variable of "
                              "that name cannot be queried (a network node with this name gives such a reactant; rename the node)");
            if (in_.peek().kind == TokenKind::LeftParen)
                in_.failAt(t, "function calls (" + std::string(word) + "(...)) are not supported by the built-in engine");
            e->name = std::string(word);
            return e;
        }
        case TokenKind::Assign:
        case TokenKind::ColonAssign:
            in_.failAt(t, "assignments inside expressions are not supported by the built-in engine");
        default:
            in_.unexpected(t, "an expression");
        }
    }

    TokenStream& in_;
    const ExpressionOptions& options_;
    unsigned depth_ = 0;
};

}  // namespace

// peek and next rely on the token vector being non-empty, since its last token is returned for
// every position past the end.
TokenStream::TokenStream(const PlacedText& text, std::vector<Token> tokens) : text_(text), tokens_(std::move(tokens)) {}

const Token& TokenStream::peek(std::size_t ahead) const {
    std::size_t at = i_ + ahead;
    return at < tokens_.size() ? tokens_[at] : tokens_.back();
}

// The cursor never moves beyond the last index, so calling next at the end keeps returning the
// last token.
Token TokenStream::next() {
    Token t = peek();
    if (i_ + 1 < tokens_.size()) ++i_;
    return t;
}

bool TokenStream::accept(TokenKind kind) {
    if (peek().kind != kind) return false;
    next();
    return true;
}

// Words such as "imply", "or" and "and" are Name tokens, recognised by their spelling.
bool TokenStream::atWord(std::string_view word, std::size_t ahead) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Name && spell(t) == word;
}

bool TokenStream::acceptWord(std::string_view word) {
    if (!atWord(word)) return false;
    next();
    return true;
}

// Returns the consumed token, so the caller gets its offset and length.
Token TokenStream::expect(TokenKind kind, const char* what) {
    const Token& t = peek();
    if (t.kind != kind) unexpected(t, what);
    return next();
}

// An Unsupported token gets a message naming the operator, whatever was expected.
void TokenStream::unexpected(const Token& t, const std::string& what) const {
    if (t.kind == TokenKind::Unsupported)
        failAt(t, "the operator \"" + printable(spell(t)) + "\" is not supported by the built-in engine");
    failAt(t, "expected " + what + ", found " + describe(t));
}

std::string TokenStream::describe(const Token& t) const {
    if (t.kind == TokenKind::End) return "the end of the text";
    return "\"" + printable(spell(t)) + "\"";
}

void TokenStream::fail(std::uint32_t offset, const std::string& message) const {
    throw Failure(FailureCause::Content, message, text_.place(offset));
}

// After the expression, only an Unsupported token is reported here; any other following token is
// left for the caller to check.
std::unique_ptr<Expr> parseExpression(TokenStream& in, const ExpressionOptions& options) {
    Parser parser(in, options);
    auto e = parser.expression();
    const Token& t = in.peek();
    if (t.kind == TokenKind::Unsupported) in.unexpected(t, "");
    return e;
}

// Parses a comma-separated list such as "x += 2, ++y", giving an Add with value 2 for x and an
// Increment for y. The list must end at the End token.
std::vector<AssignmentSyntax> parseAssignments(TokenStream& in) {
    std::vector<AssignmentSyntax> list;
    do {
        AssignmentSyntax a;
        Token name = in.peek();
        a.offset = name.offset;
        if (name.kind == TokenKind::PlusPlus || name.kind == TokenKind::MinusMinus) {
            in.next();
            a.kind = name.kind == TokenKind::PlusPlus ? AssignKind::Increment : AssignKind::Decrement;
            name = in.peek();
        }
        in.expect(TokenKind::Name, "the name of a variable to assign");
        a.target = std::make_unique<Expr>();
        a.target->kind = ExprKind::Name;
        a.target->offset = a.target->opOffset = name.offset;
        a.target->end = name.offset + name.length;
        a.target->name = std::string(in.spell(name));
        if (in.peek().kind == TokenKind::LeftBracket)
            in.failAt(in.peek(), "arrays are not supported by the built-in engine");
        if (in.peek().kind == TokenKind::LeftParen)
            in.failAt(name, "function calls (" + a.target->name + "(...)) are not supported by the built-in engine");
        // Without a prefix ++ or --, an operator must follow the name, and a postfix ++ or -- is
        // accepted there too.
        if (a.kind == AssignKind::Set) {
            Token op = in.next();
            switch (op.kind) {
            case TokenKind::Assign:
            case TokenKind::ColonAssign: a.kind = AssignKind::Set; break;
            case TokenKind::PlusAssign: a.kind = AssignKind::Add; break;
            case TokenKind::MinusAssign: a.kind = AssignKind::Subtract; break;
            case TokenKind::StarAssign: a.kind = AssignKind::Multiply; break;
            case TokenKind::SlashAssign: a.kind = AssignKind::Divide; break;
            case TokenKind::PercentAssign: a.kind = AssignKind::Modulo; break;
            case TokenKind::PlusPlus: a.kind = AssignKind::Increment; break;
            case TokenKind::MinusMinus: a.kind = AssignKind::Decrement; break;
            case TokenKind::Unsupported: in.unexpected(op, "");
            default:
                in.failAt(op, "expected an assignment (=, +=, -=, ++, --) to " + a.target->name + ", found " +
                                  in.describe(op));
            }
            // Increments and decrements take no value expression.
            if (a.kind != AssignKind::Increment && a.kind != AssignKind::Decrement) a.value = parseExpression(in);
        }
        list.push_back(std::move(a));
    } while (in.accept(TokenKind::Comma));
    const Token& t = in.peek();
    if (t.kind != TokenKind::End) in.unexpected(t, "',' or the end of the assignments");
    return list;
}

// Returns "?" for any kind with no listed spelling.
const char* operatorName(TokenKind kind) {
    switch (kind) {
    case TokenKind::Plus: return "+";
    case TokenKind::Minus: return "-";
    case TokenKind::Star: return "*";
    case TokenKind::Slash: return "/";
    case TokenKind::Percent: return "%";
    case TokenKind::Bang: return "!";
    case TokenKind::Less: return "<";
    case TokenKind::LessEqual: return "<=";
    case TokenKind::Greater: return ">";
    case TokenKind::GreaterEqual: return ">=";
    case TokenKind::EqualEqual: return "==";
    case TokenKind::NotEqual: return "!=";
    case TokenKind::AndAnd: return "&&";
    case TokenKind::OrOr: return "||";
    case TokenKind::PlusPlus: return "++";
    case TokenKind::MinusMinus: return "--";
    default: return "?";
    }
}

}  // namespace quorvel::verify
