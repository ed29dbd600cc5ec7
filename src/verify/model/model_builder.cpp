// The second half of reading a model: declarations, the system line and
// each process's labels, in the order their names become visible.
#include "verify/model/model_builder.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/failure.h"
#include "verify/model/declarations.h"
#include "verify/model/reaction_comment.h"
#include "verify/model/expression_compiler.h"
#include "verify/model/expression_parser.h"
#include "verify/model/shared_programs.h"
#include "verify/model/system_line.h"
#include "verify/model/undeclared_name.h"

namespace quorvel::verify {
namespace {

// One label's parse, kept until every process's assignments are known:
// only then can the variables nothing assigns be folded in.
struct ParsedLabel {
    const PlacedText* text = nullptr;
    std::unique_ptr<Expr> expression;
    std::vector<AssignmentSyntax> assignments;
};

struct ProcessWork {
    // The process's own names, when it has any; else its names are the
    // global ones, and no scope is kept per process.
    std::unique_ptr<Scope> own;
    const Scope* scope = nullptr;
    std::vector<ParsedLabel> rates;   // per location (empty expression: none)
    std::vector<ParsedLabel> guards;  // per transition
    std::vector<ParsedLabel> updates; // per transition
    std::vector<std::vector<std::uint32_t>> targets;  // per transition, per assignment: the variable
};

TokenStream tokens(const PlacedText& text) { return TokenStream(text, tokenize(text)); }

// The one name `in` holds (a template's or a location's), read from its
// start.
std::string identifier(TokenStream& in, const char* what) {
    Token t = in.peek();
    if (t.kind != TokenKind::Name)
        in.failAt(t, std::string("expected a name for the ") + what + ", found " + in.describe(t));
    in.next();
    if (in.peek().kind != TokenKind::End)
        in.failAt(in.peek(), std::string("the ") + what + " name must be one name, found " + in.describe(in.peek()));
    return std::string(in.spell(t));
}

// The name `text` holds, checked as a name that `scope` may declare: the
// text is read once for both.
std::string declarableName(const PlacedText& text, const char* what, const Scope& scope) {
    TokenStream in = tokens(text);
    const Token first = in.peek();
    std::string name = identifier(in, what);
    checkDeclarable(in, first, scope);
    return name;
}

std::unique_ptr<Expr> synthetic(ExprKind kind, std::uint32_t offset, std::uint32_t end) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->offset = e->opOffset = offset;
    e->end = end;
    return e;
}

// "x += e" as "x + (e)", "x++" as "x + 1", and so on.
std::unique_ptr<Expr> valueOf(AssignmentSyntax& a) {
    if (a.kind == AssignKind::Set) return std::move(a.value);
    auto e = synthetic(ExprKind::Binary, a.target->offset, a.value ? a.value->end : a.target->end);
    auto target = synthetic(ExprKind::Name, a.target->offset, a.target->end);
    target->name = a.target->name;
    e->a = std::move(target);
    switch (a.kind) {
    case AssignKind::Add: e->op = TokenKind::Plus; break;
    case AssignKind::Subtract: e->op = TokenKind::Minus; break;
    case AssignKind::Multiply: e->op = TokenKind::Star; break;
    case AssignKind::Divide: e->op = TokenKind::Slash; break;
    case AssignKind::Modulo: e->op = TokenKind::Percent; break;
    case AssignKind::Increment:
    case AssignKind::Decrement: e->op = a.kind == AssignKind::Increment ? TokenKind::Plus : TokenKind::Minus; break;
    case AssignKind::Set: break;
    }
    if (a.value) {
        e->b = std::move(a.value);
    } else {
        e->b = synthetic(ExprKind::Integer, a.target->offset, a.target->end);
        e->b->integer = 1;
    }
    return e;
}

// How the labels' parses are kept. Held: every label of every process is
// parsed before the first is compiled, which is the order of the
// diagnostics. Streamed: the rates and guards are parsed just before they
// are compiled and dropped after, so that the trees of one process, not
// of all, are in memory at once; a failure then is found again Held, for
// the diagnostic the model's first fault gives.
enum class Labels { Held, Streamed };

class Builder {
public:
    Builder(const ModelSyntax& syntax, Labels labels)
        : s_(syntax), labels_(labels), globalOwner_(std::make_shared<Scope>(builtinScope())), global_(*globalOwner_) {}

    // Streamed, each template's syntax is given back after its last
    // process is compiled (buildModelReleasing).
    void releasing(ModelSyntax& syntax, const std::function<void(std::size_t)>& texts) {
        releasable_ = &syntax;
        releaseTexts_ = &texts;
    }

    Model run() {
        if (s_.declaration) {
            DeclarationTarget target{model_, global_, -1, ""};
            TokenStream in = tokens(*s_.declaration);
            readDeclarations(in, target);
        }
        for (std::size_t i = 0; i < s_.templates.size(); ++i) {
            const TemplateSyntax& t = s_.templates[i];
            std::string name = declarableName(t.name, "template", global_);
            Symbol symbol;
            symbol.kind = Symbol::Kind::Template;
            symbol.index = static_cast<std::uint32_t>(i);
            symbol.where = t.name.place(0);
            global_.add(name, symbol);
        }
        // The global scope knows the templates: no other table of them.
        auto templateNamed = [&](std::string_view name) -> const Symbol* {
            const Symbol* s = global_.findHere(name);
            return s && s->kind == Symbol::Kind::Template && !s->builtin ? s : nullptr;
        };
        std::vector<Instance> instances;
        {
            TokenStream system = tokens(s_.system);
            instances = readSystemLine(system, [&](std::string_view name) {
                const Symbol* s = templateNamed(name);
                return s ? static_cast<int>(s->index) : -1;
            });
        }

        std::vector<ProcessWork> work(instances.size());
        // Sized once: a vector doubling as it fills holds up to three
        // times its elements while it moves them.
        std::vector<const TemplateSyntax*> templateOfProcess;
        templateOfProcess.reserve(instances.size());
        std::size_t transitions = 0;
        for (const Instance& instance : instances) {
            // Every instance names a template the system line has found.
            templateOfProcess.push_back(&s_.templates[instance.templateIndex]);
            transitions += templateOfProcess.back()->transitions.size();
        }
        model_.processes.reserve(instances.size());
        model_.transitions.reserve(transitions);
        model_.variables.reserve(model_.variables.size() + instances.size());
        for (std::size_t p = 0; p < instances.size(); ++p)
            declareProcess(instances[p], *templateOfProcess[p], work[p]);
        // What the processes were named by is in them now: not kept
        // through the compiling, when memory is at its peak.
        std::vector<Instance>().swap(instances);
        // Per template, its processes not yet compiled.
        std::vector<std::uint32_t> uses(releasable_ ? s_.templates.size() : 0);
        if (releasable_)
            for (const TemplateSyntax* t : templateOfProcess) ++uses[static_cast<std::size_t>(t - s_.templates.data())];
        for (std::size_t p = 0; p < work.size(); ++p) {
            compileProcess(static_cast<std::uint32_t>(p), *templateOfProcess[p], work[p]);
            if (labels_ == Labels::Streamed) {
                std::vector<ParsedLabel>().swap(work[p].rates);
                std::vector<ParsedLabel>().swap(work[p].guards);
                std::vector<ParsedLabel>().swap(work[p].updates);
                std::vector<std::vector<std::uint32_t>>().swap(work[p].targets);
            }
            if (releasable_) {
                const std::size_t t = static_cast<std::size_t>(templateOfProcess[p] - s_.templates.data());
                if (--uses[t] == 0) release(t);
            }
        }
        model_.globals = globalOwner_;
        return std::move(model_);
    }

private:
    void declareProcess(const Instance& instance, const TemplateSyntax& t, ProcessWork& w) {
        std::uint32_t index = static_cast<std::uint32_t>(model_.processes.size());
        Process process;
        process.name = instance.process;
        process.templateName = instance.templateName;
        if (t.declaration) process.description = reactionComment(t.declaration->text(), instance.templateName);
        process.where = instance.where;
        process.initial = static_cast<std::uint32_t>(t.init);
        process.outgoing.resize(t.locations.size());

        Variable at;
        at.name = instance.process;
        at.kind = VariableKind::Location;
        at.slot = model_.intSlots++;
        at.low = 0;
        at.high = static_cast<std::int32_t>(t.locations.size() - 1);
        at.initial = static_cast<std::int32_t>(t.init);
        at.process = static_cast<int>(index);
        at.where = instance.where;
        for (const TransitionSyntax& tr : t.transitions) at.assigned = at.assigned || tr.source != tr.target;
        process.locationVariable = static_cast<std::uint32_t>(model_.variables.size());
        model_.variables.push_back(at);

        w.own = std::make_unique<Scope>(&global_);
        if (t.declaration) {
            DeclarationTarget target{model_, *w.own, static_cast<int>(index), instance.process + "."};
            TokenStream in = tokens(*t.declaration);
            readDeclarations(in, target);
        }
        for (const LocationSyntax& l : t.locations) {
            Location loc;
            loc.id = std::string(l.id);
            loc.where = l.where;
            if (l.name) {
                loc.name = declarableName(*l.name, "location", *w.own);
                Symbol symbol;
                symbol.kind = Symbol::Kind::Location;
                symbol.index = static_cast<std::uint32_t>(process.locations.size());
                w.own->add(loc.name, symbol);
            } else {
                loc.name = "_" + loc.id;
            }
            process.locations.push_back(std::move(loc));
            ParsedLabel rate;
            if (l.rate) {
                rate.text = &*l.rate;
                if (labels_ == Labels::Held) rate.expression = parseLabel(*l.rate, "exponentialrate");
            }
            w.rates.push_back(std::move(rate));
        }
        // An empty scope finds what its parent finds.
        if (w.own->empty()) w.own.reset();
        w.scope = w.own ? w.own.get() : &global_;
        for (const TransitionSyntax& tr : t.transitions) {
            ParsedLabel guard, update;
            if (tr.guard) {
                guard.text = &*tr.guard;
                if (labels_ == Labels::Held) guard.expression = parseLabel(*tr.guard, "guard");
            }
            std::vector<std::uint32_t> targets;
            if (tr.assignment) {
                update.text = &*tr.assignment;
                TokenStream in = tokens(*tr.assignment);
                if (in.peek().kind != TokenKind::End) update.assignments = parseAssignments(in);
                for (const AssignmentSyntax& a : update.assignments) targets.push_back(assignable(*a.target, *w.scope, in));
                // Streamed, only what they assign is kept until they are
                // compiled, and they are parsed again then: every
                // process's trees at once would be the reader's peak.
                if (labels_ == Labels::Streamed) std::vector<AssignmentSyntax>().swap(update.assignments);
            }
            w.guards.push_back(std::move(guard));
            w.updates.push_back(std::move(update));
            w.targets.push_back(std::move(targets));
        }
        model_.processes.push_back(std::move(process));
    }

    static void endOfLabel(TokenStream& in, const char* label) {
        const Token& t = in.peek();
        if (t.kind != TokenKind::End) in.unexpected(t, std::string("the end of the ") + label);
    }

    static std::unique_ptr<Expr> parseLabel(const PlacedText& text, const char* label) {
        TokenStream in = tokens(text);
        std::unique_ptr<Expr> e = parseExpression(in);
        endOfLabel(in, label);
        return e;
    }

    std::uint32_t assignable(const Expr& target, const Scope& scope, TokenStream& in) {
        const Symbol* s = scope.find(target.name);
        if (!s) in.fail(target.offset, undeclaredMessage(target.name, scope, in.text().text(), target.offset));
        if (s->kind == Symbol::Kind::Constant)
            in.fail(target.offset, "the constant " + target.name + " cannot be assigned");
        if (s->kind != Symbol::Kind::Variable) in.fail(target.offset, "\"" + target.name + "\" is not a variable");
        model_.variables[s->index].assigned = true;
        return s->index;
    }

    void compileProcess(std::uint32_t index, const TemplateSyntax& t, ProcessWork& w) {
        Process& process = model_.processes[index];
        shared_.nextProcess();
        for (std::size_t l = 0; l < w.rates.size(); ++l) {
            ParsedLabel& rate = w.rates[l];
            if (!rate.text) continue;
            if (labels_ == Labels::Streamed) {
                shared(process.locations[l].rate, *rate.text, "exponentialrate", *w.scope, Wanted::Double);
            } else {
                CompileContext c{*w.scope, model_, *rate.text, false};
                process.locations[l].rate = compileExpression(*rate.expression, c, Wanted::Double);
            }
            note(process.locations[l].rate);
        }
        for (std::size_t i = 0; i < t.transitions.size(); ++i) {
            // Made in place: the programs shared from it are read where
            // they are (the vector holds every transition's room).
            Transition& tr = model_.transitions.emplace_back();
            tr.process = index;
            tr.source = static_cast<std::uint32_t>(t.transitions[i].source);
            tr.target = static_cast<std::uint32_t>(t.transitions[i].target);
            tr.where = t.transitions[i].where;
            if (w.guards[i].text) {
                if (labels_ == Labels::Streamed) {
                    shared(tr.guard, *w.guards[i].text, "guard", *w.scope, Wanted::Bool);
                } else {
                    CompileContext c{*w.scope, model_, *w.guards[i].text, false};
                    tr.guard = compileExpression(*w.guards[i].expression, c, Wanted::Bool);
                }
                note(tr.guard);
            }
            ParsedLabel& update = w.updates[i];
            if (labels_ == Labels::Streamed && update.text) {
                TokenStream in = tokens(*update.text);
                if (in.peek().kind != TokenKind::End) update.assignments = parseAssignments(in);
            }
            for (std::size_t k = 0; k < update.assignments.size(); ++k) {
                AssignmentSyntax& a = update.assignments[k];
                const Variable& v = model_.variables[w.targets[i][k]];
                bool real = v.kind == VariableKind::Double;
                if (real && a.kind != AssignKind::Set) {
                    TokenStream in = tokens(*update.text);
                    in.fail(a.offset, "only \"=\" can assign the double " + v.name + " (+=, -=, ++ and -- are for ints)");
                }
                Assignment assignment;
                assignment.variable = w.targets[i][k];
                assignment.where = update.text->place(a.offset);
                std::unique_ptr<Expr> value = valueOf(a);
                CompileContext c{*w.scope, model_, *update.text, false};
                assignment.value = compileExpression(*value, c, real ? Wanted::Double : Wanted::Int);
                assignment.value.where = assignment.where;
                note(assignment.value);
                tr.assignments.push_back(std::move(assignment));
            }
            process.outgoing[tr.source].push_back(static_cast<std::uint32_t>(model_.transitions.size() - 1));
        }
    }

    // Streamed, a rate or guard is parsed only when no label of its form
    // was compiled before (shared_programs.h).
    void shared(Program& into, const PlacedText& text, const char* label, const Scope& scope, Wanted wanted) {
        shared_.program(
            into, text, scope, model_, wanted,
            [&](std::vector<Token> list) {
                TokenStream in(text, std::move(list));
                std::unique_ptr<Expr> e = parseExpression(in);
                endOfLabel(in, label);
                return e;
            },
            [&](const Expr& e) {
                CompileContext c{scope, model_, text, false};
                return compileExpression(e, c, wanted);
            });
    }

    void note(const Program& p) { model_.maxStack = std::max(model_.maxStack, p.maxStack); }

    void release(std::size_t index) {
        TemplateSyntax& t = releasable_->templates[index];
        std::vector<LocationSyntax>().swap(t.locations);
        std::vector<TransitionSyntax>().swap(t.transitions);
        t.declaration.reset();
        (*releaseTexts_)(index);
    }

    const ModelSyntax& s_;
    const Labels labels_;
    std::shared_ptr<Scope> globalOwner_;
    Scope& global_;
    Model model_;
    SharedPrograms shared_;
    ModelSyntax* releasable_ = nullptr;
    const std::function<void(std::size_t)>* releaseTexts_ = nullptr;
};

}  // namespace

Model buildModel(const ModelSyntax& syntax) {
    try {
        return Builder(syntax, Labels::Streamed).run();
    } catch (const Failure&) {
        // Held, the first fault throws; should it not, this one stands.
        Builder(syntax, Labels::Held).run();
        throw;
    }
}

std::optional<Model> buildModelReleasing(ModelSyntax& syntax, const std::function<void(std::size_t)>& releaseTexts) {
    try {
        Builder builder(syntax, Labels::Streamed);
        builder.releasing(syntax, releaseTexts);
        return builder.run();
    } catch (const Failure&) {
        return std::nullopt;
    }
}

Model buildModelUnshared(const ModelSyntax& syntax) { return Builder(syntax, Labels::Held).run(); }

int Model::find(const std::string& name) const {
    for (std::size_t i = 0; i < variables.size(); ++i)
        if (variables[i].name == name) return static_cast<int>(i);
    return -1;
}

State initialState(const Model& model) {
    State s;
    s.ints.assign(model.intSlots, 0);
    s.doubles.assign(model.doubleSlots, 0.0);
    for (const Variable& v : model.variables) {
        if (v.kind == VariableKind::Double) s.doubles[v.slot] = v.initialDouble;
        else s.ints[v.slot] = v.initial;
    }
    return s;
}

}  // namespace quorvel::verify
