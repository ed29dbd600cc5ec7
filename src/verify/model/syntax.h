// Parsed expressions and assignments, before names are resolved and types
// checked. Offsets are into the PlacedText they were read from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "verify/model/lexer.h"

namespace quorvel::verify {

enum class ExprKind : std::uint8_t {
    Integer,      // integer
    Double,       // real
    Boolean,      // true / false: integer 1 / 0
    Name,         // name
    Member,       // name.member (queries: a process's location or local)
    Deadlock,     // the query keyword
    Unary,        // op a          (Minus, Bang; "not" is Bang)
    Binary,       // a op b        ("and" is AndAnd, "or" OrOr)
    Implies,      // a imply b
    Conditional,  // a ? b : c
};

struct Expr {
    ExprKind kind = ExprKind::Integer;
    TokenKind op = TokenKind::End;
    std::uint32_t offset = 0;    // where the expression starts
    std::uint32_t opOffset = 0;  // its operator, or its name
    std::uint32_t end = 0;       // one past its last byte
    std::uint32_t depth = 1;     // of the tree below it, itself included
    std::int64_t integer = 0;
    double real = 0;
    std::string name;
    std::string member;
    std::unique_ptr<Expr> a, b, c;
};

enum class AssignKind : std::uint8_t { Set, Add, Subtract, Multiply, Divide, Modulo, Increment, Decrement };

struct AssignmentSyntax {
    std::unique_ptr<Expr> target;  // a Name
    AssignKind kind = AssignKind::Set;
    std::unique_ptr<Expr> value;   // null for ++ and --
    std::uint32_t offset = 0;
};

}  // namespace quorvel::verify
