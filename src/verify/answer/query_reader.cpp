/*
 * Reads a query file line by line into Query records. Blank lines and lines starting with // are
 * skipped. Every other trimmed line is classified by its first word or leading tokens, then
 * compiled against the model. simulate and Pr lines, and E[ lines that are not E[], go to the
 * stochastic readers. sup, inf and bounds lines become bound queries. First words that opensQuery
 * accepts become Unsupported with a reason. E<>, A<>, E[] and A[] lines become path formulas. Any
 * other line is tried as f --> g and is refused if that fails.
 */
#include "verify/answer/query_reader.h"

#include <algorithm>
#include <string_view>

#include "base/bytes.h"
#include "base/failure.h"
#include "base/model_words.h"
#include "verify/answer/failed_conversion.h"
#include "verify/model/expression_compiler.h"
#include "verify/model/expression_parser.h"

namespace quorvel::verify {
namespace {

// Newline is left out because lines are already split at it.
bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

ExpressionOptions queryOptions() {
    ExpressionOptions options;
    options.queries = true;
    return options;
}

// --> arrives as two tokens: -- and then >.
bool atLeadsTo(const TokenStream& in) {
    return in.peek().kind == TokenKind::MinusMinus && in.peek(1).kind == TokenKind::Greater;
}

void expectEnd(TokenStream& in) {
    if (in.peek().kind != TokenKind::End) in.unexpected(in.peek(), "the end of the query");
}

// sup, inf and bounds: WORD [{ PREDICATE }] : E1, E2, ...
void readBoundQuery(TokenStream& in, const Model& model, const PlacedText& placed, Query& q) {
    CompileContext context{*model.globals, model, placed, true};
    // The first word (sup, inf or bounds) is consumed and kept as boundWord.
    q.boundWord = std::string(in.spell(in.next()));
    if (in.accept(TokenKind::LeftBrace)) {
        q.condition = compileExpression(*parseExpression(in, queryOptions()), context, Wanted::Bool);
        in.expect(TokenKind::RightBrace, "'}'");
    }
    in.expect(TokenKind::Colon, "':'");
    do {
        const std::uint32_t start = in.peek().offset;
        auto expr = parseExpression(in, queryOptions());
        // Each expression's written text is cut from the source, from its first token to the token
        // after it, with trailing blanks trimmed. So "sup: x , y" records "x" and "y".
        std::string written(placed.text().substr(start, in.peek().offset - start));
        while (!written.empty() && (written.back() == ' ' || written.back() == '\t')) written.pop_back();
        q.values.push_back(compileExpression(*expr, context, Wanted::Int));
        q.valueTexts.push_back(written);
    } while (in.accept(TokenKind::Comma));
    expectEnd(in);
}

// f --> g, read and checked, into the formula f && !g, which a reachable
// state satisfies exactly when the query fails (docs/verify.md: with no
// clocks, staying forever in a state is a path). False when the line is
// no leads-to query.
bool readLeadsTo(const PlacedText& placed, const Model& model, Query& q) {
    TokenStream in(placed, tokenize(placed));
    std::unique_ptr<Expr> left;
    try {
        left = parseExpression(in, queryOptions());
    } catch (const Failure&) {
        return false;  // not a formula: the caller says what a query is
    }
    if (!atLeadsTo(in)) return false;
    in.next();
    in.next();
    std::unique_ptr<Expr> right = parseExpression(in, queryOptions());
    expectEnd(in);
    // Builds the node for !g by hand. Its offsets span g, so errors point into g, and its depth is
    // one more than g's.
    auto negated = std::make_unique<Expr>();
    negated->kind = ExprKind::Unary;
    negated->op = TokenKind::Bang;
    negated->offset = negated->opOffset = right->offset;
    negated->end = right->end;
    negated->depth = right->depth + 1;
    negated->a = std::move(right);
    // Then builds f && !g, spanning from the start of f to the end of g, with depth one above the
    // deeper operand.
    auto both = std::make_unique<Expr>();
    both->kind = ExprKind::Binary;
    both->op = TokenKind::AndAnd;
    both->offset = left->offset;
    both->opOffset = negated->offset;
    both->end = negated->end;
    both->depth = std::max(left->depth, negated->depth) + 1;
    both->a = std::move(left);
    both->b = std::move(negated);
    CompileContext context{*model.globals, model, placed, true};
    q.formula = compileExpression(*both, context, Wanted::Bool);
    return true;
}

Query readQuery(std::string_view text, const char* where, const Model& model) {
    // A diagnostic line is refused before any parsing, so it never produces a syntax error.
    refuseDiagnosticLine(text, where);
    Query q;
    q.text = std::string(text);
    q.where = where;
    PlacedText placed = PlacedText::verbatim(text, where);
    // Statistical queries: their syntax belongs to the stochastic runs.
    std::size_t word = 0;
    while (word < text.size() && (isAsciiAlnum(static_cast<unsigned char>(text[word])) || text[word] == '_')) ++word;
    std::string_view first = text.substr(0, word);
    if (first == "simulate") {
        q.kind = QueryKind::Simulate;
        q.simulate = stochastic::readSimulate(placed, model);
        if (q.simulate.filtered) {
            q.kind = QueryKind::Unsupported;
            q.reason = "simulate with a condition on the runs (\"simulate ... { ... } : f\") is not answered by the "
                       "built-in engine";
        }
        return q;
    }
    if (first == "Pr") {
        q.kind = QueryKind::Probability;
        q.probability = stochastic::readProbability(placed, model);
        return q;
    }
    // Tokenizing happens only after the stochastic readers, which take the placed text themselves.
    TokenStream in(placed, tokenize(placed));
    if (first == "sup" || first == "inf" || first == "bounds") {
        readBoundQuery(in, model, placed, q);
        q.kind = QueryKind::Bound;
        return q;
    }
    if (opensQuery(first)) {
        q.kind = QueryKind::Unsupported;
        q.reason = "\"" + std::string(first) + "\" queries are not answered by the built-in engine";
        return q;
    }
    Token path = in.peek();
    bool e = in.atWord("E"), a = in.atWord("A");
    // E<> and A<> are checked first, then E[] and A[]. E[ followed by anything other than ] is an
    // expectation.
    if ((e || a) && in.peek(1).kind == TokenKind::Less && in.peek(2).kind == TokenKind::Greater) {
        q.kind = e ? QueryKind::Reachable : QueryKind::Inevitable;
    } else if ((e || a) && in.peek(1).kind == TokenKind::LeftBracket && in.peek(2).kind == TokenKind::RightBracket) {
        q.kind = e ? QueryKind::ExistsGlobally : QueryKind::Invariant;
    } else if (e && in.peek(1).kind == TokenKind::LeftBracket) {
        q.kind = QueryKind::Expectation;
        q.expectation = stochastic::readExpectation(placed, model);
        return q;
    } else if (readLeadsTo(placed, model, q)) {
        q.kind = QueryKind::LeadsTo;
        return q;
    } else {
        in.failAt(path, "expected a query (E<>, A[], E[], A<>, simulate or Pr), found " + in.describe(path));
    }
    // Skips the quantifier and its two bracket tokens (for example E, < and >) to reach the
    // formula.
    in.next();
    in.next();
    in.next();
    auto formula = parseExpression(in, queryOptions());
    // "E<> f --> g" parses f and stops at --, and that mistake is named here.
    if (atLeadsTo(in))
        in.failAt(in.peek(), "a leads-to query has no path quantifier: write f --> g, not " +
                                 std::string(text.substr(0, 3)) + " f --> g");
    expectEnd(in);
    CompileContext context{*model.globals, model, placed, true};
    q.formula = compileExpression(*formula, context, Wanted::Bool);
    return q;
}

}  // namespace

std::vector<Query> readQueries(const Source& queries, const Model& model) {
    std::vector<Query> result;
    const char* data = queries.data();
    std::size_t size = queries.size();
    std::size_t line = 0;
    // Lines are split at newlines. The last line need not end with one, and moving start past the
    // end stops the loop.
    for (std::size_t start = 0; start < size;) {
        std::size_t end = start;
        while (end < size && data[end] != '\n') ++end;
        // Every line is counted, including blank and comment lines, so line matches the file's
        // numbering from 1.
        ++line;
        std::size_t b = start, e = end;
        while (b < e && space(data[b])) ++b;
        while (e > b && space(data[e - 1])) --e;
        std::string_view text(data + b, e - b);
        if (!text.empty() && text.substr(0, 2) != "//") {
            // `where` points into the source buffer at the trimmed text, and the query keeps that
            // pointer to place its errors.
            Query q = readQuery(text, data + b, model);
            q.line = line;
            result.push_back(std::move(q));
        }
        start = end + 1;
    }
    return result;
}

}  // namespace quorvel::verify
