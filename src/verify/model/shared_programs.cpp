#include "verify/model/shared_programs.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace quorvel::verify {
namespace {

bool plain(TokenKind kind) {
    switch (kind) {
    case TokenKind::Name:
    case TokenKind::Integer:
    case TokenKind::Double:
    case TokenKind::LeftParen:
    case TokenKind::RightParen:
    case TokenKind::Question:
    case TokenKind::Colon:
    case TokenKind::Plus:
    case TokenKind::Minus:
    case TokenKind::Star:
    case TokenKind::Slash:
    case TokenKind::Percent:
    case TokenKind::Bang:
    case TokenKind::Less:
    case TokenKind::LessEqual:
    case TokenKind::Greater:
    case TokenKind::GreaterEqual:
    case TokenKind::EqualEqual:
    case TokenKind::NotEqual:
    case TokenKind::AndAnd:
    case TokenKind::OrOr:
        return true;
    default:
        return false;
    }
}

template <typename T>
void append(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

bool readsSlot(Op op) {
    switch (op) {
    case Op::LoadInt:
    case Op::LoadDouble:
    case Op::LtIntSlotConst:
    case Op::LeIntSlotConst:
    case Op::GtIntSlotConst:
    case Op::GeIntSlotConst:
    case Op::EqIntSlotConst:
    case Op::NeIntSlotConst:
    case Op::AddIntSlotConst:
        return true;
    default:
        return false;
    }
}

// The form's variable that instruction `i` reads, or none when no single
// one has its slot (then the form is not kept).
std::optional<std::size_t> variableAt(const Instruction& i, const std::vector<std::uint32_t>& variables,
                                      const Model& model) {
    const bool real = i.op == Op::LoadDouble;
    std::optional<std::size_t> found;
    for (std::size_t k = 0; k < variables.size(); ++k) {
        const Variable& v = model.variables[variables[k]];
        if ((v.kind == VariableKind::Double) != real || v.slot != static_cast<std::uint32_t>(i.a)) continue;
        if (found) return std::nullopt;
        found = k;
    }
    return found;
}

}  // namespace

Program SharedPrograms::program(const PlacedText& text, const Scope& scope, const Model& model, Wanted wanted,
                                const Compile& compile) {
    std::vector<Token> tokens = tokenize(text);
    key_.clear();
    spellings_.clear();
    variables_.clear();
    append(key_, wanted);
    bool shareable = true;
    std::string name;
    for (const Token& t : tokens) {
        if (t.kind == TokenKind::End) break;
        if (!plain(t.kind)) {
            shareable = false;
            break;
        }
        append(key_, t.kind);
        if (t.kind == TokenKind::Integer) {
            append(key_, t.integer);
        } else if (t.kind == TokenKind::Double) {
            append(key_, t.real);
        } else if (t.kind == TokenKind::Name) {
            const std::string_view spelled = spelling(text, t);
            name.assign(spelled);
            const Symbol* s = scope.find(name);
            if (s && s->kind == Symbol::Kind::Variable) {
                auto seen = std::find(spellings_.begin(), spellings_.end(), spelled);
                const auto number = static_cast<std::uint32_t>(seen - spellings_.begin());
                if (seen == spellings_.end()) {
                    spellings_.push_back(spelled);
                    variables_.push_back(s->index);
                }
                const Variable& v = model.variables[s->index];
                key_ += 'V';
                append(key_, number);
                append(key_, v.kind);
                append(key_, v.assigned);
                if (!v.assigned) {
                    append(key_, v.initial);
                    append(key_, v.initialDouble);
                }
            } else {
                // Keywords, constants and names the compiler refuses: as written.
                key_ += 'N';
                append(key_, static_cast<std::uint32_t>(spelled.size()));
                key_ += spelled;
                key_ += s ? 'S' : '-';
                if (s) {
                    append(key_, s->kind);
                    append(key_, s->type);
                    append(key_, s->integer);
                    append(key_, s->real);
                }
            }
        }
    }
    if (!shareable) return compile(std::move(tokens)).program;

    auto it = forms_.find(key_);
    if (it == forms_.end()) {
        std::vector<std::uint32_t> offsets;
        offsets.reserve(tokens.size());
        for (const Token& t : tokens) offsets.push_back(t.offset);
        Compiled compiled = compile(std::move(tokens));
        Form form;
        form.variables = variables_;
        auto root = std::find(offsets.begin(), offsets.end(), compiled.offset);
        bool keep = root != offsets.end();
        for (std::uint32_t read : compiled.program.reads)
            keep = keep && std::count(form.variables.begin(), form.variables.end(), read) == 1;
        for (const Instruction& i : compiled.program.code)
            if (keep && readsSlot(i.op)) keep = variableAt(i, form.variables, model).has_value();
        if (keep) {
            form.rootToken = static_cast<std::uint32_t>(root - offsets.begin());
            form.program = compiled.program;
            forms_.emplace(key_, std::move(form));
        }
        return std::move(compiled.program);
    }

    const Form& form = it->second;
    Program p;
    p.code = form.program.code;
    for (Instruction& i : p.code) {
        if (!readsSlot(i.op)) continue;
        const std::size_t k = *variableAt(i, form.variables, model);
        i.a = static_cast<std::int32_t>(model.variables[variables_[k]].slot);
    }
    p.type = form.program.type;
    p.maxStack = form.program.maxStack;
    for (std::uint32_t read : form.program.reads) {
        const std::size_t k = static_cast<std::size_t>(
            std::find(form.variables.begin(), form.variables.end(), read) - form.variables.begin());
        p.reads.push_back(variables_[k]);
    }
    std::sort(p.reads.begin(), p.reads.end());
    p.reads.erase(std::unique(p.reads.begin(), p.reads.end()), p.reads.end());
    p.readsDeadlock = form.program.readsDeadlock;
    p.where = text.place(tokens[form.rootToken].offset);
    p.shape = findShape(p);
    return p;
}

}  // namespace quorvel::verify
