/*
 * Reads declarations from the token stream into the model and the scope: a type, then a comma list
 * of names with optional initialisers, closed by ';'. Int bounds and initialisers are evaluated as
 * constants while reading and checked against the type's range. A constant then goes into the
 * scope only. A variable also takes the next int or double slot and its index in model.variables.
 * Anything outside int, int[lo,hi], bool and double fails at the token where it starts, with a
 * message naming what was found.
 */
#include "verify/model/declarations.h"

#include <string>

#include "base/printable.h"
#include "verify/model/expression_compiler.h"

namespace quorvel::verify {
namespace {

// A declaration's type as read; the defaults are a plain int. bool narrows the range to 0..1,
// while double keeps the int range, which is never checked for it.
struct TypeSyntax {
    VariableKind kind = VariableKind::Int;
    bool constant = false;
    std::int64_t low = -32768;  // a plain int's range
    std::int64_t high = 32767;
};

class DeclarationReader {
public:
    DeclarationReader(TokenStream& in, DeclarationTarget& target) : in_(in), t_(target) {}

    // Each declaration() consumes through its ';' or fails, so the loop either moves on or stops
    // the read.
    void run() {
        while (in_.peek().kind != TokenKind::End) declaration();
    }

private:
    // Constant evaluation sees every name declared so far, since declare() adds each name to the
    // scope before the next one is read.
    CompileContext context() const { return CompileContext{t_.scope, t_.model, in_.text(), false}; }

    // Where a declaration should start but none of the types does.
    [[noreturn]] void refuseKeyword(const Token& t) {
        std::string word(in_.spell(t));
        if (const char* what = unsupportedKeyword(word))
            in_.failAt(t, std::string(what) + " (\"" + word + "\") are not supported by the built-in engine");
        // Two names in a row, as in "T x", read as a type and a declared name; a reserved word
        // falls through to the generic message.
        bool typeLike = t.kind == TokenKind::Name && in_.peek(1).kind == TokenKind::Name;  // "TYPE name"
        if (typeLike && !reservedBecause(word)) {
            const Symbol* s = t_.scope.find(word);
            // A built-in template is named as unsupported, an unknown word as an unknown type; a
            // template that is not built in also falls through.
            if (s && s->kind == Symbol::Kind::Template && s->builtin)
                in_.failAt(t, "the type \"" + word + "\" is not supported by the built-in engine (use int[lo,hi])");
            if (!s)
                in_.failAt(t, "unknown type \"" + printable(word) + "\" (the built-in engine reads int, int[lo,hi], bool and double)");
        }
        in_.failAt(t, "expected a declaration (int, bool, double, const), found " + in_.describe(t));
    }

    TypeSyntax type() {
        TypeSyntax type;
        if (in_.acceptWord("const")) type.constant = true;
        // Peeked before acceptWord so that the empty-range message and refuseKeyword point at the
        // type word.
        Token t = in_.peek();
        if (in_.acceptWord("int")) {
            if (in_.peek().kind == TokenKind::LeftBracket) {
                in_.next();
                type.low = bound("lower");
                in_.expect(TokenKind::Comma, "',' between the bounds of int[lo,hi]");
                type.high = bound("upper");
                in_.expect(TokenKind::RightBracket, "']' after the bounds of int[lo,hi]");
                // For example, int[5,3] fails here, while int[3,3] is a range of one value.
                if (type.low > type.high)
                    in_.failAt(t, "the range int[" + std::to_string(type.low) + "," + std::to_string(type.high) + "] is empty");
            }
        } else if (in_.acceptWord("bool")) {
            type.kind = VariableKind::Bool;
            type.low = 0;
            type.high = 1;
        } else if (in_.acceptWord("double")) {
            type.kind = VariableKind::Double;
        } else {
            refuseKeyword(t);
        }
        return type;
    }

    // Any constant expression may be a bound, such as N-1 with a constant N declared earlier; a
    // double bound fails.
    std::int64_t bound(const char* which) {
        auto e = parseExpression(in_);
        Constant c = evaluateConstant(*e, context());
        if (c.type == ValueType::Double) in_.fail(e->offset, std::string("the ") + which + " bound of int[lo,hi] must be an int");
        return c.integer;
    }

    void declaration() {
        TypeSyntax type = this->type();
        do {
            Token name = in_.expect(TokenKind::Name, "a name to declare");
            // A '(' after the name would declare a function and a '[' an array; both are refused
            // at that token.
            if (in_.peek().kind == TokenKind::LeftParen)
                in_.failAt(name, "functions are not supported by the built-in engine");
            if (in_.peek().kind == TokenKind::LeftBracket)
                in_.failAt(in_.peek(), "arrays are not supported by the built-in engine");
            checkDeclarable(in_, name, t_.scope);
            std::unique_ptr<Expr> initialiser;
            if (in_.accept(TokenKind::Assign)) {
                if (in_.peek().kind == TokenKind::LeftBrace)
                    in_.failAt(in_.peek(), "arrays and structs are not supported by the built-in engine");
                initialiser = parseExpression(in_);
            } else if (type.constant) {
                in_.failAt(name, "the constant " + std::string(in_.spell(name)) + " needs an initialiser");
            }
            declare(type, name, initialiser.get());
        } while (in_.accept(TokenKind::Comma));
        in_.expect(TokenKind::Semicolon, "';' or ',' after a declaration");
    }

    void declare(const TypeSyntax& type, const Token& nameToken, const Expr* initialiser) {
        std::string name(in_.spell(nameToken));
        Constant value;
        // Without an initialiser the type alone decides whether the default is an int or a double.
        value.type = type.kind == VariableKind::Double ? ValueType::Double : ValueType::Int;
        if (initialiser) {
            value = evaluateConstant(*initialiser, context());
            // An int initialiser is accepted for a double, but a double one is refused for an int
            // or a bool.
            if (type.kind != VariableKind::Double && value.type == ValueType::Double)
                in_.fail(initialiser->offset, "the double initialiser of the " +
                                                  std::string(type.kind == VariableKind::Bool ? "bool " : "int ") + name +
                                                  " is not allowed (write an int)");
            // Any nonzero int becomes 1, so bool b = 5 is true and passes the 0..1 check.
            if (type.kind == VariableKind::Bool) value.integer = value.integer != 0;
        }
        // Doubles skip the check. For example, int[0,3] x = 4 fails at the initialiser's offset.
        if (type.kind != VariableKind::Double && (value.integer < type.low || value.integer > type.high)) {
            std::string range = "[" + std::to_string(type.low) + "," + std::to_string(type.high) + "]";
            in_.fail(initialiser ? initialiser->offset : nameToken.offset,
                     (initialiser ? "the initial value " : "the default initial value ") + std::to_string(value.integer) +
                         " of " + name + " is outside its range " + range);
        }
        Symbol s;
        s.where = in_.text().place(nameToken.offset);
        if (type.constant) {
            s.kind = Symbol::Kind::Constant;
            s.type = type.kind == VariableKind::Double ? ValueType::Double
                     : type.kind == VariableKind::Bool ? ValueType::Bool
                                                       : ValueType::Int;
            s.integer = value.integer;
            // A double constant with an int initialiser, such as const double d = 2, stores 2.0 in
            // real.
            s.real = type.kind == VariableKind::Double && value.type != ValueType::Double
                         ? static_cast<double>(value.integer)
                         : value.real;
            t_.scope.add(name, s);
            return;
        }
        Variable v;
        // Locals carry the prefix in the model, as P.x, while the scope gets the bare name.
        v.name = t_.prefix + name;
        v.kind = type.kind;
        v.process = t_.process;
        v.where = s.where;
        if (type.kind == VariableKind::Double) {
            // Ints and doubles count their slots separately, so a variable's slot indexes the
            // array of its own kind, in the order declared.
            v.slot = t_.model.doubleSlots++;
            v.initialDouble = value.type == ValueType::Double ? value.real : static_cast<double>(value.integer);
        } else {
            v.slot = t_.model.intSlots++;
            v.low = static_cast<std::int32_t>(type.low);
            v.high = static_cast<std::int32_t>(type.high);
            v.initial = static_cast<std::int32_t>(value.integer);
        }
        s.kind = Symbol::Kind::Variable;
        s.type = type.kind == VariableKind::Double ? ValueType::Double
                 : type.kind == VariableKind::Bool ? ValueType::Bool
                                                   : ValueType::Int;
        // Taken before the push, so it is the index of the new element.
        s.index = static_cast<std::uint32_t>(t_.model.variables.size());
        t_.model.variables.push_back(std::move(v));
        t_.scope.add(name, s);
    }

    TokenStream& in_;
    DeclarationTarget& t_;
};

}  // namespace

// Checks in order: a reserved word; then a built-in name, whether here or in an outer scope; then
// a duplicate here. A name declared outside, if not built in, may be declared again here.
void checkDeclarable(TokenStream& in, const Token& name, const Scope& scope) {
    std::string word(in.spell(name));
    if (const char* why = reservedBecause(word))
        in.failAt(name, "\"" + word + "\" cannot be a name: it " + why +
                            " (a network node with this name gives such a reactant; rename the node)");
    const Symbol* here = scope.findHere(word);
    if (const Symbol* s = here ? here : scope.findOutside(word); s && s->builtin)
        in.failAt(name, "\"" + word + "\" cannot be a name: it is built into the model language");
    if (here) in.failAt(name, "\"" + word + "\" is declared twice");
}

// A reader per call; it holds references only, so the stream and target must outlive it.
void readDeclarations(TokenStream& in, DeclarationTarget& target) { DeclarationReader(in, target).run(); }

}  // namespace quorvel::verify
