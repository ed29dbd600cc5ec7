/*
 * Turns the text of one statistical query into its struct, with each expression compiled against
 * the model. Each reader walks the tokens in a fixed order and stops at the first token out of
 * place through `failAt`, which throws, so `readNumber` needs no return after it. `compile` also
 * records the expression as written, taken from the offsets of the tokens around it.
 * `readProbability` calls itself for the second side of a `Pr(...) >= Pr(...)` comparison.
 */
#include "verify/stochastic/stochastic_query.h"

#include <cmath>

#include "verify/model/expression_compiler.h"
#include "verify/model/expression_parser.h"
#include "verify/model/lexer.h"
#include "verify/stochastic/number_text.h"

namespace quorvel::stochastic {
namespace {

using verify::TokenKind;

// The text and its tokens, kept together: the stream refers to the text.
struct Reader {
    // Declared before `in` so it is built first: the stream is made over this copy, not over the
    // caller's text.
    verify::PlacedText text;
    verify::TokenStream in;
    explicit Reader(const verify::PlacedText& placed) : text(placed), in(text, verify::tokenize(text)) {}
};

double readNumber(verify::TokenStream& in, const char* what) {
    const verify::Token t = in.peek();
    if (t.kind == TokenKind::Integer) {
        in.next();
        return static_cast<double>(t.integer);
    }
    if (t.kind == TokenKind::Double) {
        in.next();
        return t.real;
    }
    in.failAt(t, std::string("expected ") + what + ", found " + in.describe(t));
}

std::uint64_t readRunCount(verify::TokenStream& in) {
    const verify::Token t = in.peek();
    if (t.kind != TokenKind::Integer || t.integer < 1)
        in.failAt(t, "expected the number of runs (a positive integer), found " + in.describe(t));
    in.next();
    return static_cast<std::uint64_t>(t.integer);
}

// "[<=T" with the bracket already read.
double readBound(verify::TokenStream& in) {
    in.expect(TokenKind::LessEqual, "'<=' before the time bound");
    const verify::Token at = in.peek();
    // A sign is caught here because `readNumber` takes no sign; this gives the bound's own message
    // rather than a generic "found '-'".
    if (at.kind == TokenKind::Minus) in.failAt(at, "the time bound must be a finite number >= 0");
    const double bound = readNumber(in, "the time bound");
    // `!(bound >= 0)` also rejects NaN, which fails every comparison.
    if (!(bound >= 0) || std::isinf(bound)) in.failAt(at, "the time bound must be a finite number >= 0");
    return bound;
}

verify::Program compile(Reader& r, const verify::Model& model, verify::Wanted wanted, std::string& written) {
    verify::ExpressionOptions options;
    options.queries = true;
    // The offsets of the next token before and after the parse delimit the expression's text. For
    // "x + 1 )", start is at x and end at ')', so the span is "x + 1 " before trimming.
    const std::uint32_t start = r.in.peek().offset;
    auto expr = verify::parseExpression(r.in, options);
    const std::uint32_t end = r.in.peek().offset;
    written = std::string(verify::spelling(r.text, verify::Token{TokenKind::Name, start, end - start}));
    while (!written.empty() && (written.back() == ' ' || written.back() == '\t')) written.pop_back();
    verify::CompileContext context{*model.globals, model, r.text, true, true};
    return verify::compileExpression(*expr, context, wanted);
}

void expectEnd(verify::TokenStream& in) {
    const verify::Token t = in.peek();
    if (t.kind != TokenKind::End) in.failAt(t, "expected the end of the query, found " + in.describe(t));
}

}  // namespace

SimulateQuery readSimulate(const verify::PlacedText& text, const verify::Model& model) {
    Reader r(text);
    SimulateQuery q;
    q.text = std::string(text.text());
    r.in.next();  // simulate
    // The count is taken either before the bracket or after a ';' inside it, never both. In
    // "simulate 5 [<=10; 3]" the ';' is not accepted, so the ']' expectation fails there.
    const bool countFirst = r.in.peek().kind == TokenKind::Integer;
    if (countFirst) q.runs = readRunCount(r.in);
    r.in.expect(TokenKind::LeftBracket, "'[' before the time bound");
    q.horizon = readBound(r.in);
    if (!countFirst && r.in.accept(TokenKind::Semicolon)) q.runs = readRunCount(r.in);
    r.in.expect(TokenKind::RightBracket, "']' after the time bound");
    r.in.expect(TokenKind::LeftBrace, "'{' before the expressions to record");
    // Empty braces are rejected here, since the loop below always compiles one expression first.
    if (r.in.peek().kind == TokenKind::RightBrace)
        r.in.failAt(r.in.peek(), "simulate needs at least one expression to record");
    do {
        std::string name;
        q.watched.push_back(compile(r, model, verify::Wanted::Double, name));
        q.names.push_back(name);
    } while (r.in.accept(TokenKind::Comma));
    r.in.expect(TokenKind::RightBrace, "'}' after the expressions to record");
    if (r.in.accept(TokenKind::Colon)) {
        // Runs kept only while a condition holds: checked, not answered.
        std::string condition;
        // The compiled condition is discarded; compiling only checks that it is a valid boolean
        // expression.
        compile(r, model, verify::Wanted::Bool, condition);
        q.filtered = true;
    }
    expectEnd(r.in);
    return q;
}

ProbabilityQuery readProbability(const verify::PlacedText& text, const verify::Model& model) {
    Reader r(text);
    ProbabilityQuery q;
    r.in.next();  // Pr
    r.in.expect(TokenKind::LeftBracket, "'[' before the time bound");
    q.horizon = readBound(r.in);
    r.in.expect(TokenKind::RightBracket, "']' after the time bound");
    r.in.expect(TokenKind::LeftParen, "'(' before the path formula");
    const verify::Token op = r.in.peek();
    // `<>` and `[]` arrive as two tokens each, so a second token of lookahead tells them apart.
    // Both are consumed below only after one of them has matched.
    if (op.kind == TokenKind::Less && r.in.peek(1).kind == TokenKind::Greater) {
        q.always = false;
    } else if (op.kind == TokenKind::LeftBracket && r.in.peek(1).kind == TokenKind::RightBracket) {
        q.always = true;
    } else {
        r.in.failAt(op, "expected <> or [] in the probability query, found " + r.in.describe(op));
    }
    r.in.next();
    r.in.next();
    q.formula = compile(r, model, verify::Wanted::Bool, q.formulaText);
    r.in.expect(TokenKind::RightParen, "')' after the path formula");
    const verify::Token op2 = r.in.peek();
    if (op2.kind == TokenKind::GreaterEqual || op2.kind == TokenKind::LessEqual) {
        r.in.next();
        if (r.in.atWord("Pr")) {
            // Pr(...) >= Pr(...): the second is read and checked as the first.
            const std::uint32_t start = r.in.peek().offset;
            // The second `Pr` is reparsed as its own query from its first token. Its text still
            // points into the original characters, so its errors are reported at their place in
            // the full query.
            const verify::PlacedText rest = verify::PlacedText::verbatim(text.text().substr(start), text.text().data() + start);
            ProbabilityQuery other = readProbability(rest, model);
            // The nested read already checked the end of the text, so a trailing "<= 0.5" would
            // show up as a comparison on `other`. Such a query is rejected, and this branch
            // returns without its own `expectEnd`.
            if (other.comparison != Comparison::None)
                r.in.failAt(r.in.peek(), "a comparison of two probabilities compares two Pr(...), not more");
            q.other = std::make_shared<const ProbabilityQuery>(std::move(other));
            q.otherAtLeast = op2.kind == TokenKind::GreaterEqual;
            q.comparison = Comparison::WithAnother;
            return q;
        }
        const verify::Token at = r.in.peek();
        // The sign is accepted only so that the message can quote the value: "-0.2" fails with
        // "not -0.2", and 1.5 or NaN fail the range test.
        const bool negative = r.in.accept(TokenKind::Minus);
        const double p = readNumber(r.in, "the probability bound");
        if (negative || !(p >= 0 && p <= 1))
            r.in.failAt(at, "the probability bound must lie in [0, 1], not " + numberText(negative ? -p : p));
        // With no comparison at all, `comparison` stays None and `bound` stays 0.
        q.comparison = op2.kind == TokenKind::GreaterEqual ? Comparison::AtLeast : Comparison::AtMost;
        q.bound = p;
    }
    expectEnd(r.in);
    return q;
}

ExpectationQuery readExpectation(const verify::PlacedText& text, const verify::Model& model) {
    Reader r(text);
    ExpectationQuery q;
    r.in.next();  // E
    r.in.expect(TokenKind::LeftBracket, "'[' before the time bound");
    q.horizon = readBound(r.in);
    r.in.expect(TokenKind::Semicolon, "';' before the number of runs");
    q.runs = readRunCount(r.in);
    r.in.expect(TokenKind::RightBracket, "']' after the number of runs");
    r.in.expect(TokenKind::LeftParen, "'(' before max: or min:");
    const verify::Token which = r.in.peek();
    if (!r.in.atWord("max") && !r.in.atWord("min"))
        r.in.failAt(which, "expected max: or min: in the expectation query, found " + r.in.describe(which));
    // The earlier check guarantees the word is max or min, so anything other than max means min.
    q.largest = r.in.atWord("max");
    r.in.next();
    r.in.expect(TokenKind::Colon, "':' after max or min");
    q.value = compile(r, model, verify::Wanted::Double, q.valueText);
    r.in.expect(TokenKind::RightParen, "')' after the expression");
    expectEnd(r.in);
    return q;
}

}  // namespace quorvel::stochastic
