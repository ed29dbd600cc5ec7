// Names resolved, types checked as the model checker checks them, and
// expressions turned into Programs. Constants, and variables that no
// transition assigns, are folded in.
#pragma once

#include <cstdint>

#include "verify/model/model.h"
#include "verify/model/names.h"
#include "verify/model/placed_text.h"
#include "verify/model/syntax.h"

namespace quorvel::verify {

struct CompileContext {
    const Scope& scope;
    const Model& model;
    const PlacedText& text;
    // Queries may name a process's location or local (P.x) and deadlock,
    // but no double...
    bool query = false;
    // ...unless they are answered by stochastic runs, which compute with
    // doubles as the model's rates and assignments do.
    bool doubles = false;
};

struct Constant {
    ValueType type = ValueType::Int;
    std::int64_t integer = 0;
    double real = 0;
};

// What the expression needs to be: a guard or query is Bool (int and bool
// both do), a rate is Double (ints are converted), an assignment's value is
// Int for int and bool targets (a double is refused) or Double.
enum class Wanted : std::uint8_t { Bool, Int, Double };

// Throws Failure (Content) at the first name that is not declared or not a
// value, and at the first ill-typed operand.
Program compileExpression(const Expr& expr, const CompileContext& context, Wanted wanted);

// For initialisers and bounds: the value, computed now. Throws Failure
// (Content) when the expression reads a variable or its evaluation fails.
Constant evaluateConstant(const Expr& expr, const CompileContext& context);

const char* typeName(ValueType type);

}  // namespace quorvel::verify
