#include "verify/answer/query_reader.h"

#include <string_view>

#include "base/bytes.h"
#include "base/failure.h"
#include "verify/model/expression_compiler.h"
#include "verify/model/expression_parser.h"

namespace quorvel::verify {
namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

Query readQuery(std::string_view text, const char* where, const Model& model) {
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
        return q;
    }
    if (first == "Pr") {
        q.kind = QueryKind::Probability;
        q.probability = stochastic::readProbability(placed, model);
        return q;
    }
    for (const char* other : {"sup", "inf", "bounds", "control", "control_t", "strategy", "saveStrategy",
                              "loadStrategy", "minE", "maxE", "minPr", "maxPr"}) {
        if (first == other) {
            q.kind = QueryKind::Unsupported;
            q.reason = "\"" + std::string(first) + "\" queries are not answered by the built-in engine";
            return q;
        }
    }
    TokenStream in(placed, tokenize(placed));
    Token path = in.peek();
    bool e = in.atWord("E"), a = in.atWord("A");
    if ((e || a) && in.peek(1).kind == TokenKind::Less && in.peek(2).kind == TokenKind::Greater) {
        q.kind = e ? QueryKind::Reachable : QueryKind::Inevitable;
    } else if ((e || a) && in.peek(1).kind == TokenKind::LeftBracket && in.peek(2).kind == TokenKind::RightBracket) {
        q.kind = e ? QueryKind::ExistsGlobally : QueryKind::Invariant;
    } else if (e && in.peek(1).kind == TokenKind::LeftBracket) {
        q.kind = QueryKind::Unsupported;
        q.reason = "expectation queries (E[...]) need stochastic runs";
        return q;
    } else {
        in.failAt(path, "expected a query (E<>, A[], E[], A<>, simulate or Pr), found " + in.describe(path));
    }
    in.next();
    in.next();
    in.next();
    ExpressionOptions options;
    options.queries = true;
    auto formula = parseExpression(in, options);
    const Token& rest = in.peek();
    if (rest.kind == TokenKind::MinusMinus && in.peek(1).kind == TokenKind::Greater) {
        q.kind = QueryKind::Unsupported;
        q.reason = "leads-to (-->) queries are not answered by the built-in engine";
        return q;
    }
    if (rest.kind != TokenKind::End) in.unexpected(rest, "the end of the query");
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
    for (std::size_t start = 0; start < size;) {
        std::size_t end = start;
        while (end < size && data[end] != '\n') ++end;
        ++line;
        std::size_t b = start, e = end;
        while (b < e && space(data[b])) ++b;
        while (e > b && space(data[e - 1])) --e;
        std::string_view text(data + b, e - b);
        if (!text.empty() && text.substr(0, 2) != "//") {
            Query q = readQuery(text, data + b, model);
            q.line = line;
            result.push_back(std::move(q));
        }
        start = end + 1;
    }
    return result;
}

}  // namespace quorvel::verify
