/*
 * Turns a parsed Expr tree into stack code for the Evaluator, checking types and resolving names
 * on the way. Compiler::compile recurses over the tree and returns a Fragment for each node.
 * Subtrees made only of constants, and of variables no transition assigns, fold to values at
 * compile time; every other subtree becomes code, and join appends one operand's code to the
 * other's. A fault met while folding travels up with its fragment and is reported only if it
 * reaches the top, since the branches of &&, ||, imply and ?: drop it. compileExpression packages
 * the top fragment as a Program, while evaluateConstant stops variables from folding and insists
 * the result is a value.
 */
#include "verify/model/expression_compiler.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "verify/model/arithmetic.h"
#include "verify/model/undeclared_name.h"

namespace quorvel::verify {
namespace {

// A compiled subexpression: its type, and either its constant value or its
// code, which leaves one value on the stack. Jumps are relative, so that
// fragments can be joined without fixing them up.
struct Fragment {
    // The value type after any implicit conversion; Bool results are always 0 or 1.
    ValueType type = ValueType::Int;
    // When true, integer or real holds the value and code is empty or ignored; materialize turns
    // the value into a push.
    bool constant = false;
    std::int64_t integer = 0;
    double real = 0;
    std::vector<Instruction> code;
    unsigned stack = 0;  // deepest the stack gets over the fragment's code
    // A fault folding met on the way that every evaluation of the fragment
    // meets too. Reported only if the whole expression is sure to run into
    // it: a branch that && || ?: or imply may skip drops it, and its code
    // (left unfolded) faults when the branch is taken.
    struct Fault {
        // The offset of the faulting operator, so the error points at the operator and not at the
        // whole subexpression.
        std::uint32_t offset = 0;
        std::string message;
    };
    std::optional<Fault> fault;
};

// Splits a double's bit pattern into the two 32-bit operands that the evaluator's PushDouble joins
// again, with the low half in a and the high half in b.
Instruction pushDouble(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    Instruction i{Op::PushDouble};
    i.a = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    i.b = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32));
    return i;
}

// Reads a constant fragment's value as a double, converting an int or bool one.
double asDouble(const Fragment& f) { return f.type == ValueType::Double ? f.real : static_cast<double>(f.integer); }

// One Compiler serves one expression: reads, readsDeadlock and foldVariables collect or steer
// state across all the recursive compile calls and are read back by the two entry points below.
class Compiler {
public:
    explicit Compiler(const CompileContext& c) : c_(c) {}

    // Indices into model.variables (not slots) of the variables the code loads, each listed once;
    // compileExpression sorts them.
    std::vector<std::uint32_t> reads;
    // When true, a variable that no transition assigns is replaced by its initial value, as if it
    // were a constant.
    bool foldVariables = true;
    bool readsDeadlock = false;

    Fragment compile(const Expr& e) {
        switch (e.kind) {
        case ExprKind::Integer: return constantInt(e.integer, ValueType::Int);
        case ExprKind::Boolean: return constantInt(e.integer, ValueType::Bool);
        case ExprKind::Double: {
            // Doubles are allowed in queries only when the context says the queries are answered
            // by stochastic runs.
            if (c_.query && !c_.doubles)
                fail(e.offset, "queries cannot use doubles such as " + textOf(e) +
                                   " (exact verification, like the model checker's symbolic engine, excludes doubles)");
            Fragment f;
            f.type = ValueType::Double;
            f.constant = true;
            f.real = e.real;
            return f;
        }
        case ExprKind::Name: return name(e);
        case ExprKind::Member: return member(e);
        case ExprKind::Deadlock: {
            if (!c_.query) fail(e.offset, "deadlock can only be tested in queries");
            readsDeadlock = true;
            Fragment f;
            f.type = ValueType::Bool;
            f.code.push_back(Instruction{Op::LoadDeadlock});
            f.stack = 1;
            return f;
        }
        case ExprKind::Unary: return unary(e);
        case ExprKind::Binary: return binary(e);
        case ExprKind::Implies: return logical(e, *e.a, *e.b, true);
        case ExprKind::Conditional: return conditional(e);
        }
        // Reached only for a kind the switch does not list.
        fail(e.offset, "unknown expression");
    }

    // Emits the constant as a single push, so the fragment can be joined or jumped over. Its stack
    // use becomes 1.
    void materialize(Fragment& f) {
        if (!f.constant) return;
        f.code.clear();
        if (f.type == ValueType::Double) f.code.push_back(pushDouble(f.real));
        else f.code.push_back(Instruction{Op::PushInt, static_cast<std::int32_t>(f.integer)});
        f.stack = 1;
        f.constant = false;
    }

    // Converts a constant now; for code, IntToDouble converts the top value in place, so the stack
    // depth does not change.
    void toDouble(Fragment& f) {
        if (f.type == ValueType::Double) return;
        f.type = ValueType::Double;
        if (f.constant) {
            f.real = static_cast<double>(f.integer);
            return;
        }
        f.code.push_back(Instruction{Op::IntToDouble});
    }

    [[noreturn]] void fail(std::uint32_t offset, const std::string& message) const {
        throw Failure(FailureCause::Content, message, c_.text.place(offset));
    }

    [[noreturn]] void failAt(const Fragment::Fault& fault) const { fail(fault.offset, fault.message); }

    // The expression's own source text for error messages, or an empty string when its end does
    // not lie past its start.
    std::string textOf(const Expr& e) const {
        return std::string(c_.text.text().substr(e.offset, e.end > e.offset ? e.end - e.offset : 0));
    }

private:
    static Fragment constantInt(std::int64_t v, ValueType type) {
        Fragment f;
        f.type = type;
        f.constant = true;
        f.integer = v;
        return f;
    }

    // Resolves a model variable either to its folded initial value or to a load from its slot. The
    // type comes from the variable's kind, with every kind that is neither Double nor Bool treated
    // as Int.
    Fragment variable(std::uint32_t index, const Expr& e) {
        const Variable& v = c_.model.variables[index];
        ValueType type = v.kind == VariableKind::Double ? ValueType::Double
                         : v.kind == VariableKind::Bool ? ValueType::Bool
                                                        : ValueType::Int;
        if (type == ValueType::Double && c_.query && !c_.doubles)
            fail(e.offset, "queries cannot read the double " + v.name +
                               " (exact verification, like the model checker's symbolic engine, excludes doubles)");
        if (!v.assigned && foldVariables) {
            Fragment f;
            f.type = type;
            f.constant = true;
            f.integer = v.initial;
            f.real = v.initialDouble;
            return f;
        }
        // The linear search keeps reads free of duplicates when an expression names the same
        // variable twice.
        if (std::find(reads.begin(), reads.end(), index) == reads.end()) reads.push_back(index);
        Fragment f;
        f.type = type;
        // The instruction's operand is the variable's slot in the state arrays, which need not
        // equal its index in the model.
        f.code.push_back(Instruction{type == ValueType::Double ? Op::LoadDouble : Op::LoadInt,
                                     static_cast<std::int32_t>(v.slot)});
        f.stack = 1;
        return f;
    }

    // Looks the name up in scope and accepts only variables and constants as values. Templates,
    // processes and locations each get a message that says what the name is instead.
    Fragment name(const Expr& e) {
        const Symbol* s = c_.scope.find(e.name);
        if (!s) fail(e.offset, undeclaredMessage(e.name, c_.scope, c_.text.text(), e.offset));
        switch (s->kind) {
        case Symbol::Kind::Variable: return variable(s->index, e);
        // A declared constant always folds, whatever foldVariables says.
        case Symbol::Kind::Constant: {
            Fragment f;
            f.type = s->type;
            f.constant = true;
            f.integer = s->integer;
            f.real = s->real;
            if (f.type == ValueType::Double && c_.query && !c_.doubles)
                fail(e.offset, "queries cannot use the double " + e.name +
                                   " (exact verification, like the model checker's symbolic engine, excludes doubles)");
            return f;
        }
        case Symbol::Kind::Template: fail(e.offset, "\"" + e.name + "\" is a template or type, not a value");
        case Symbol::Kind::Process:
            fail(e.offset, "\"" + e.name + "\" is a process, not a value (write " + e.name + ".LOCATION)");
        case Symbol::Kind::Location: fail(e.offset, "\"" + e.name + "\" is a location, not a value");
        }
        fail(e.offset, "\"" + e.name + "\" is not a value");
    }

    // Compiles P.L. When L names a location of process P, the result is (P's location variable ==
    // index of L), so that P.idle, with idle P's third location, becomes the variable compared
    // with 2. Otherwise L is looked up as the model variable named "P.L".
    Fragment member(const Expr& e) {
        int process = -1;
        for (std::size_t p = 0; p < c_.model.processes.size(); ++p)
            if (c_.model.processes[p].name == e.name) process = static_cast<int>(p);
        if (process < 0) fail(e.offset, "\"" + e.name + "\" is not a process of the system");
        const Process& proc = c_.model.processes[static_cast<std::size_t>(process)];
        for (std::size_t l = 0; l < proc.locations.size(); ++l) {
            if (proc.locations[l].name != e.member) continue;
            Fragment at = variable(proc.locationVariable, e);
            Fragment loc = constantInt(static_cast<std::int64_t>(l), ValueType::Int);
            // When the location variable is loaded from a slot, compare fuses this into one
            // EqIntSlotConst.
            return compare(TokenKind::EqualEqual, std::move(at), std::move(loc));
        }
        int local = c_.model.find(e.name + "." + e.member);
        if (local >= 0) return variable(static_cast<std::uint32_t>(local), e);
        fail(e.offset, "process " + e.name + " has no location or variable named \"" + e.member + "\"");
    }

    void needIntegral(const Fragment& f, const Expr& e, const char* what) {
        if (f.type == ValueType::Double) fail(e.offset, std::string(what) + " needs an int or bool operand, not a double: " + textOf(e));
    }

    // `fn` folds; where it faults, `unfolded` gives the code that faults
    // alike when it runs, which is then only an error if it surely runs.
    template <typename Fn, typename Unfolded>
    Fragment fold(const Expr& e, Fn fn, Unfolded unfolded) {
        try {
            return fn();
        } catch (const EvaluationError& error) {
            Fragment f = unfolded();
            f.fault = Fragment::Fault{e.opOffset, std::string(error.what()) + " in " + textOf(e)};
            return f;
        }
    }

    // Compiles !, which always gives Bool, and unary minus, which keeps a Double and turns Int or
    // Bool into Int.
    Fragment unary(const Expr& e) {
        Fragment a = compile(*e.a);
        if (e.op == TokenKind::Bang) {
            needIntegral(a, *e.a, "!");
            // Folds ! on a constant to 0 or 1.
            if (a.constant) return constantInt(a.integer == 0, ValueType::Bool);
            a.code.push_back(Instruction{Op::Not});
            a.type = ValueType::Bool;
            return a;
        }
        if (a.type == ValueType::Double) {
            if (a.constant) {
                a.real = -a.real;
                return a;
            }
            a.code.push_back(Instruction{Op::NegDouble});
            return a;
        }
        a.type = ValueType::Int;
        // Only the integer negation can fault: -(-2147483648) gives 2147483648, which does not fit
        // in 32 bits.
        if (a.constant)
            return fold(e, [&] { return constantInt(fit32(-a.integer), ValueType::Int); },
                        [&] {
                            materialize(a);
                            a.code.push_back(Instruction{Op::NegInt});
                            return a;
                        });
        a.code.push_back(Instruction{Op::NegInt});
        return a;
    }

    // Joins a and b so that both values are on the stack, a below b.
    Fragment join(Fragment a, Fragment b) {
        materialize(a);
        materialize(b);
        Fragment f;
        f.code = std::move(a.code);
        f.code.insert(f.code.end(), b.code.begin(), b.code.end());
        // b runs with a's value already on the stack, so it needs one more level. With a at depth
        // 2 and b at depth 2, the join needs 3.
        f.stack = std::max(a.stack, b.stack + 1);
        // a's fault wins because a runs first and is earlier in the text.
        f.fault = a.fault ? std::move(a.fault) : std::move(b.fault);
        return f;
    }

    // True when the fragment's whole code is one int slot load, which the fused instructions can
    // take over.
    static bool isSlotLoad(const Fragment& f) {
        return !f.constant && f.code.size() == 1 && f.code[0].op == Op::LoadInt;
    }

    // Compiles the six comparisons into a Bool. Two constants fold. An int slot load compared with
    // a constant becomes one fused instruction. All other operands are converted to double if
    // either side is a double, and then compared with a generic instruction.
    Fragment compare(TokenKind op, Fragment a, Fragment b) {
        bool real = a.type == ValueType::Double || b.type == ValueType::Double;
        if (a.constant && b.constant) {
            bool r;
            if (real) {
                double x = asDouble(a), y = asDouble(b);
                r = op == TokenKind::Less ? x < y : op == TokenKind::LessEqual ? x <= y : op == TokenKind::Greater ? x > y
                    : op == TokenKind::GreaterEqual ? x >= y : op == TokenKind::EqualEqual ? x == y : x != y;
            } else {
                std::int64_t x = a.integer, y = b.integer;
                r = op == TokenKind::Less ? x < y : op == TokenKind::LessEqual ? x <= y : op == TokenKind::Greater ? x > y
                    : op == TokenKind::GreaterEqual ? x >= y : op == TokenKind::EqualEqual ? x == y : x != y;
            }
            return constantInt(r, ValueType::Bool);
        }
        if (!real) {
            // ints[slot] OP constant, the shape of nearly every guard term.
            if (a.constant && isSlotLoad(b)) {
                // Puts the slot load on the left by mirroring the operator, so 3 < x becomes x >
                // 3. == and != are left as they are.
                std::swap(a, b);
                op = op == TokenKind::Less ? TokenKind::Greater : op == TokenKind::LessEqual ? TokenKind::GreaterEqual
                     : op == TokenKind::Greater ? TokenKind::Less : op == TokenKind::GreaterEqual ? TokenKind::LessEqual : op;
            }
            if (isSlotLoad(a) && b.constant) {
                Op fused = op == TokenKind::Less ? Op::LtIntSlotConst : op == TokenKind::LessEqual ? Op::LeIntSlotConst
                           : op == TokenKind::Greater ? Op::GtIntSlotConst : op == TokenKind::GreaterEqual ? Op::GeIntSlotConst
                           : op == TokenKind::EqualEqual ? Op::EqIntSlotConst : Op::NeIntSlotConst;
                Fragment f;
                f.type = ValueType::Bool;
                // The fused instruction takes the slot from the load's operand and the constant as
                // its second operand.
                f.code.push_back(Instruction{fused, a.code[0].a, static_cast<std::int32_t>(b.integer)});
                f.stack = 1;
                return f;
            }
        } else {
            toDouble(a);
            toDouble(b);
        }
        Op code = real ? (op == TokenKind::Less ? Op::LtDouble : op == TokenKind::LessEqual ? Op::LeDouble
                          : op == TokenKind::Greater ? Op::GtDouble : op == TokenKind::GreaterEqual ? Op::GeDouble
                          : op == TokenKind::EqualEqual ? Op::EqDouble : Op::NeDouble)
                       : (op == TokenKind::Less ? Op::LtInt : op == TokenKind::LessEqual ? Op::LeInt
                          : op == TokenKind::Greater ? Op::GtInt : op == TokenKind::GreaterEqual ? Op::GeInt
                          : op == TokenKind::EqualEqual ? Op::EqInt : Op::NeInt);
        Fragment f = join(std::move(a), std::move(b));
        f.code.push_back(Instruction{code});
        f.type = ValueType::Bool;
        return f;
    }

    // Compiles + - * / %. A double on either side makes the operation a double one, and % is
    // refused for doubles.
    Fragment arithmetic(const Expr& e, Fragment a, Fragment b) {
        TokenKind op = e.op;
        bool real = a.type == ValueType::Double || b.type == ValueType::Double;
        if (real && op == TokenKind::Percent) fail(e.opOffset, "% needs int operands, not doubles: " + textOf(e));
        if (a.constant && b.constant) {
            // Folding with doubles cannot fault: division by zero yields an infinity or NaN under
            // IEEE arithmetic.
            if (real) {
                double x = asDouble(a), y = asDouble(b);
                Fragment f;
                f.type = ValueType::Double;
                f.constant = true;
                f.real = op == TokenKind::Plus ? x + y : op == TokenKind::Minus ? x - y : op == TokenKind::Star ? x * y : x / y;
                return f;
            }
            // Integer folding goes through fold, so an overflow or a division by zero becomes a
            // fault, and the code that intOperation builds still raises it if it runs.
            return fold(e, [&] {
                std::int64_t x = a.integer, y = b.integer;
                std::int64_t r = op == TokenKind::Plus ? fit32(x + y) : op == TokenKind::Minus ? fit32(x - y)
                                 : op == TokenKind::Star ? fit32(x * y) : op == TokenKind::Slash ? divide(x, y) : modulo(x, y);
                return constantInt(r, ValueType::Int);
            }, [&] { return intOperation(op, std::move(a), std::move(b)); });
        }
        if (real) {
            toDouble(a);
            toDouble(b);
            Fragment f = join(std::move(a), std::move(b));
            f.code.push_back(Instruction{op == TokenKind::Plus ? Op::AddDouble : op == TokenKind::Minus ? Op::SubDouble
                                         : op == TokenKind::Star ? Op::MulDouble : Op::DivDouble});
            f.type = ValueType::Double;
            return f;
        }
        // A slot load plus or minus a constant becomes one AddIntSlotConst, with minus turned into
        // adding the negated constant: x - 5 gives AddIntSlotConst(slot of x, -5).
        if ((op == TokenKind::Plus || op == TokenKind::Minus) && isSlotLoad(a) && b.constant) {
            std::int64_t k = op == TokenKind::Plus ? b.integer : -b.integer;
            // The folded constant k must lie within this range to be stored in the 32-bit operand;
            // otherwise the generic code is used.
            if (k >= -2147483647LL && k <= 2147483647LL) {
                Fragment f;
                f.type = ValueType::Int;
                f.code.push_back(Instruction{Op::AddIntSlotConst, a.code[0].a, static_cast<std::int32_t>(k)});
                f.stack = 1;
                return f;
            }
        }
        return intOperation(op, std::move(a), std::move(b));
    }

    // Generic integer code: both operands joined, then one instruction that pops two and pushes
    // the result.
    Fragment intOperation(TokenKind op, Fragment a, Fragment b) {
        Fragment f = join(std::move(a), std::move(b));
        f.code.push_back(Instruction{op == TokenKind::Plus ? Op::AddInt : op == TokenKind::Minus ? Op::SubInt
                                     : op == TokenKind::Star ? Op::MulInt : op == TokenKind::Slash ? Op::DivInt : Op::ModInt});
        f.type = ValueType::Int;
        return f;
    }

    // a && b, a || b, and a imply b (which is !a || b).
    Fragment logical(const Expr& e, const Expr& left, const Expr& right, bool implies) {
        bool conjunction = !implies && e.op == TokenKind::AndAnd;
        const char* what = implies ? "imply" : conjunction ? "&&" : "||";
        Fragment a = compile(left);
        needIntegral(a, left, what);
        Fragment b = compile(right);
        needIntegral(b, right, what);
        if (implies) {
            // For imply, negates the left side before the short-circuit tests, which then treat it
            // as the left side of ||.
            if (a.constant) a.integer = a.integer == 0;
            else a.code.push_back(Instruction{Op::Not});
        }
        if (a.constant) {
            bool av = a.integer != 0;
            // false && b, true || b: b is never evaluated.
            if (conjunction ? !av : av) return constantInt(av, ValueType::Bool);
            // Only reached when the constant left side leaves the result to b: true && b, or false
            // || b. b's own fault, if any, is kept, because b surely runs.
            if (b.constant) return constantInt(b.integer != 0, ValueType::Bool);
            // ToBool turns any nonzero int into 1, so the result stays 0 or 1.
            if (b.type != ValueType::Bool) b.code.push_back(Instruction{Op::ToBool});
            b.type = ValueType::Bool;
            return b;
        }
        materialize(b);
        if (b.type != ValueType::Bool) b.code.push_back(Instruction{Op::ToBool});
        Fragment f;
        f.type = ValueType::Bool;
        // A false left side is kept as it is (0); a true one is dropped.
        f.code = std::move(a.code);
        // The jump operand is b's length, so a short circuit lands just past b. x < 3 && y > 0
        // compiles to LtIntSlotConst, JumpIfFalseKeep 1, GtIntSlotConst.
        f.code.push_back(Instruction{conjunction ? Op::JumpIfFalseKeep : Op::JumpIfTrueKeep,
                                     static_cast<std::int32_t>(b.code.size())});
        f.code.insert(f.code.end(), b.code.begin(), b.code.end());
        // a's value is popped or kept as the result before b runs, so b needs no extra level.
        f.stack = std::max(a.stack, b.stack);
        f.fault = std::move(a.fault);  // b's runs only when a lets it
        return f;
    }

    // && and || go to logical, and comparisons go to compare; every other operator is arithmetic.
    Fragment binary(const Expr& e) {
        if (e.op == TokenKind::AndAnd || e.op == TokenKind::OrOr) return logical(e, *e.a, *e.b, false);
        // Left first, whatever order the compiler gives arguments: the
        // error reported is the first in the text.
        Fragment a = compile(*e.a);
        Fragment b = compile(*e.b);
        switch (e.op) {
        case TokenKind::Less:
        case TokenKind::LessEqual:
        case TokenKind::Greater:
        case TokenKind::GreaterEqual:
        case TokenKind::EqualEqual:
        case TokenKind::NotEqual: return compare(e.op, std::move(a), std::move(b));
        default: return arithmetic(e, std::move(a), std::move(b));
        }
    }

    // Compiles c ? a : b. The result is Double if either branch is a double, Bool only if both
    // branches are bool, and Int otherwise. A constant condition picks its branch at compile time,
    // together with that branch's fault.
    Fragment conditional(const Expr& e) {
        Fragment c = compile(*e.a);
        needIntegral(c, *e.a, "the condition of ?:");
        Fragment a = compile(*e.b);
        Fragment b = compile(*e.c);
        ValueType type = a.type == ValueType::Double || b.type == ValueType::Double ? ValueType::Double
                         : a.type == ValueType::Bool && b.type == ValueType::Bool ? ValueType::Bool
                                                                                  : ValueType::Int;
        if (type == ValueType::Double) {
            toDouble(a);
            toDouble(b);
        }
        a.type = b.type = type;
        if (c.constant) return c.integer != 0 ? a : b;
        materialize(a);
        materialize(b);
        Fragment f;
        f.type = type;
        f.code = std::move(c.code);
        // Jumping a.size + 1 skips a's code and the Jump after it, so a false condition lands on
        // b's code.
        f.code.push_back(Instruction{Op::JumpIfFalse, static_cast<std::int32_t>(a.code.size() + 1)});
        f.code.insert(f.code.end(), a.code.begin(), a.code.end());
        // After a's value has been pushed, this Jump skips b.
        f.code.push_back(Instruction{Op::Jump, static_cast<std::int32_t>(b.code.size())});
        f.code.insert(f.code.end(), b.code.begin(), b.code.end());
        // The condition is popped before either branch runs, so the deepest of the three is
        // enough.
        f.stack = std::max({c.stack, a.stack, b.stack});
        f.fault = std::move(c.fault);  // a branch's runs only when chosen
        return f;
    }

    // The caller's context, held by reference, so the Compiler must not outlive it.
    const CompileContext& c_;
};

}  // namespace

// Returns "int" for any value the switch does not list.
const char* typeName(ValueType type) {
    switch (type) {
    case ValueType::Int: return "int";
    case ValueType::Bool: return "bool";
    case ValueType::Double: return "double";
    }
    return "int";
}

// A fault still attached at the top is surely met on each evaluation, so it is reported at compile
// time. A Bool or Int result is accepted where Bool is wanted, and Double is the only type
// converted. A constant result is materialized into a single push, so every Program has code.
Program compileExpression(const Expr& expr, const CompileContext& context, Wanted wanted) {
    Compiler compiler(context);
    Fragment f = compiler.compile(expr);
    if (f.fault) compiler.failAt(*f.fault);
    if (wanted == Wanted::Double) {
        compiler.toDouble(f);
    } else if (f.type == ValueType::Double) {
        compiler.fail(expr.offset, wanted == Wanted::Bool
                                       ? "a condition must be an int or bool expression, not a double: " + compiler.textOf(expr)
                                       : "a double cannot be assigned to an int or bool: " + compiler.textOf(expr));
    }
    compiler.materialize(f);
    Program p;
    p.code = std::move(f.code);
    p.type = f.type;
    p.maxStack = f.stack;
    // Sorting gives the reads a fixed order, whatever order the variables were met in.
    std::sort(compiler.reads.begin(), compiler.reads.end());
    p.reads = std::move(compiler.reads);
    p.readsDeadlock = compiler.readsDeadlock;
    p.where = context.text.place(expr.offset);
    p.shape = findShape(p);
    return p;
}

// Turning off variable folding makes every variable read produce code, so the fragment stays
// non-constant and the expression is refused. Declared constants still fold, and any fault raised
// while folding is reported like a compile error.
Constant evaluateConstant(const Expr& expr, const CompileContext& context) {
    Compiler compiler(context);
    compiler.foldVariables = false;
    Fragment f = compiler.compile(expr);
    if (f.fault) compiler.failAt(*f.fault);
    if (!f.constant)
        compiler.fail(expr.offset, "an initialiser or bound must be computable when the model is loaded "
                                   "(from constants only): " + compiler.textOf(expr));
    Constant c;
    c.type = f.type;
    c.integer = f.integer;
    c.real = f.real;
    return c;
}

}  // namespace quorvel::verify
