/*
 * Shares parsing and compiling between labels of one form. program() tokenizes a label and builds
 * two byte keys: key_, which names the form, and treeKey_, which also ignores which variables are
 * named and the values of doubles. A known form's program is copied, with its slot operands, reads
 * and place rebound to this label's variables. A new form goes through parsed(), which may reuse a
 * tree of the same treeKey_ by overwriting its leaves. It is then compiled, and kept as a form
 * only if every slot it reads maps back to exactly one of its variables.
 */
#include "verify/model/shared_programs.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace quorvel::verify {
namespace {

// The token kinds of a plain expression; any other kind, such as a dot, brackets or an assignment,
// makes the label be parsed and compiled alone.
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

// The instructions whose operand a is a variable's slot: these are the ones rebound for each
// label.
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
        // LoadDouble reads a double slot and the others an int slot, so a variable matches only by
        // both its kind and its slot.
        if ((v.kind == VariableKind::Double) != real || v.slot != static_cast<std::uint32_t>(i.a)) continue;
        // Two of the form's variables on one slot leave the instruction's variable unknown, so it
        // could not be rebound.
        if (found) return std::nullopt;
        found = k;
    }
    return found;
}

// The tree's names and doubles with the tokens they were read from; false
// when one is not found as such a token.
bool findLeaves(Expr* e, const std::vector<Token>& tokens, const PlacedText& text,
                std::vector<std::pair<Expr*, std::uint32_t>>& leaves) {
    if (!e) return true;
    if (e->kind == ExprKind::Name || e->kind == ExprKind::Double) {
        const TokenKind kind = e->kind == ExprKind::Name ? TokenKind::Name : TokenKind::Double;
        // A leaf is matched to the token that starts at its own offset; a name must also be
        // spelled as that token, or the tree is not kept.
        auto t = std::find_if(tokens.begin(), tokens.end(), [&](const Token& t) { return t.offset == e->offset; });
        if (t == tokens.end() || t->kind != kind) return false;
        if (kind == TokenKind::Name && spelling(text, *t) != e->name) return false;
        leaves.emplace_back(e, static_cast<std::uint32_t>(t - tokens.begin()));
        return true;
    }
    // A member's name is not one token, so a tree with one is not shared.
    if (e->kind == ExprKind::Member) return false;
    return findLeaves(e->a.get(), tokens, text, leaves) && findLeaves(e->b.get(), tokens, text, leaves) &&
           findLeaves(e->c.get(), tokens, text, leaves);
}

}  // namespace

const Expr& SharedPrograms::parsed(std::vector<Token>& tokens, const PlacedText& text, const Parse& parse,
                                   std::unique_ptr<Expr>& owned) {
    // Keyed by treeKey_: the tree of an earlier label with the same tokens, apart from its
    // variables and its doubles' values. Its leaves are overwritten in place, so the tree returned
    // is this label's only until the next call.
    if (Tree* found = trees_.find(treeKey_.view())) {
        Tree& tree = *found;
        for (auto& [leaf, token] : tree.leaves) {
            // Token indices carry over, because both labels have the same token kinds in the same
            // order.
            if (leaf->kind == ExprKind::Name) leaf->name.assign(spelling(text, tokens[token]));
            else leaf->real = tokens[token].real;
        }
        // Of the offsets, only the root's is renewed; the others still point into the label the
        // tree was parsed from.
        tree.root->offset = tokens[tree.rootToken].offset;
        return *tree.root;
    }
    // parse takes its tokens by value, and tokens is still needed below to find the root and the
    // leaves.
    std::vector<Token> kept = tokens;
    owned = parse(std::move(kept));
    Tree tree;
    auto root = std::find_if(tokens.begin(), tokens.end(), [&](const Token& t) { return t.offset == owned->offset; });
    // A tree whose root or leaves cannot be matched to tokens is returned through owned and not
    // stored, so the next label of these tokens parses again.
    if (root == tokens.end() || !findLeaves(owned.get(), tokens, text, tree.leaves)) return *owned;
    tree.rootToken = static_cast<std::uint32_t>(root - tokens.begin());
    tree.root = std::move(owned);
    // The key is copied into keys_, whose deque keeps each string where it is, because the table
    // holds views.
    return *trees_.insert(stored(treeKey_.view()), std::move(tree)).first->second.root;
}

const Symbol* SharedPrograms::lookup(const Scope& scope, std::string_view name) {
    // Up to 16 names are cached for one scope, names that were not found (null) included; a change
    // of scope empties the cache.
    if (&scope != lookedIn_) {
        looked_.clear();
        lookedIn_ = &scope;
    }
    for (const auto& [spelled, symbol] : looked_)
        if (spelled == name) return symbol;
    const Symbol* symbol = scope.find(name);
    // A full cache is emptied rather than searched further.
    if (looked_.size() == 16) looked_.clear();
    looked_.emplace_back(name, symbol);
    return symbol;
}

void SharedPrograms::program(Program& into, const PlacedText& text, const Scope& scope, const Model& model,
                             Wanted wanted, const Parse& parse, const Compile& compile) {
    std::vector<Token>& tokens = tokens_;
    tokenize(text, tokens);
    key_.clear();
    treeKey_.clear();
    spellings_.clear();
    variables_.clear();
    // wanted comes first, so that one text asked for as two types gives two forms.
    key_.add(wanted);
    // When the lookup cache is cold, every name is passed to scope.prefetch before the lookups
    // below.
    if (&scope != lookedIn_ || looked_.empty())
        for (const Token& t : tokens)
            if (t.kind == TokenKind::Name) scope.prefetch(spelling(text, t));
    bool shareable = true;
    for (const Token& t : tokens) {
        if (t.kind == TokenKind::End) break;
        // One non-plain token makes the whole label unshareable; the half-built keys are then left
        // unused.
        if (!plain(t.kind)) {
            shareable = false;
            break;
        }
        key_.add(t.kind);
        treeKey_.add(t.kind);
        if (t.kind == TokenKind::Integer) {
            key_.add(t.integer);
            treeKey_.add(t.integer);
        } else if (t.kind == TokenKind::Double) {
            // A double's value goes into key_ only: trees are shared across values, and parsed()
            // writes each value into its leaf.
            key_.add(t.real);
        } else if (t.kind == TokenKind::Name) {
            const std::string_view spelled = spelling(text, t);
            const Symbol* s = lookup(scope, spelled);
            if (s && s->kind == Symbol::Kind::Variable) {
                auto seen = std::find(spellings_.begin(), spellings_.end(), spelled);
                // number is the variable's index of first appearance in this label: "a + b + a"
                // gives 0, 1, 0. spellings_ and variables_ grow together, so variables_[number] is
                // its model index.
                const auto number = static_cast<std::uint32_t>(seen - spellings_.begin());
                if (seen == spellings_.end()) {
                    spellings_.push_back(spelled);
                    variables_.push_back(s->index);
                }
                const Variable& v = model.variables[s->index];
                // treeKey_ records only that a variable stands here; the tree's name leaves are
                // rewritten for each label.
                treeKey_.add('V');
                key_.add('V');
                key_.add(number);
                key_.add(v.kind);
                key_.add(v.assigned);
                // A variable that no transition assigns is folded to its value, so that value is
                // part of the form.
                if (!v.assigned) {
                    key_.add(v.initial);
                    key_.add(v.initialDouble);
                }
            } else {
                // Keywords, constants and names the compiler refuses: as written.
                key_.add('N');
                // The length goes before the spelling, so that two names written one after the
                // other cannot give the bytes of a different name.
                key_.add(static_cast<std::uint32_t>(spelled.size()));
                key_.add(spelled);
                treeKey_.add('N');
                treeKey_.add(static_cast<std::uint32_t>(spelled.size()));
                treeKey_.add(spelled);
                // What the name resolves to (none, or its kind, type and values) is part of the
                // key, so one spelling bound to different values in different scopes makes
                // different forms.
                key_.add(s ? 'S' : '-');
                if (s) {
                    key_.add(s->kind);
                    key_.add(s->type);
                    key_.add(s->integer);
                    key_.add(s->real);
                }
            }
        }
    }
    if (!shareable) {
        into = compile(*parse(tokens));
        return;
    }

    const Form* found = forms_.find(key_.view());
    if (!found) {
        std::unique_ptr<Expr> owned;
        // owned keeps alive a tree that parse made but parsed() did not store.
        const Expr& expression = parsed(tokens, text, parse, owned);
        into = compile(expression);
        const Program& compiled = into;
        Form form;
        form.variables = variables_;
        auto root = std::find_if(tokens.begin(), tokens.end(),
                                 [&](const Token& t) { return t.offset == expression.offset; });
        // The form needs the compiled expression's first token, which gives the place of later
        // labels' programs.
        bool keep = root != tokens.end();
        for (std::uint32_t read : compiled.reads) {
            // Each read must be exactly one of the form's variables. Its position is kept, so that
            // a later label's variable at the same position takes its place.
            keep = keep && std::count(form.variables.begin(), form.variables.end(), read) == 1;
            if (keep)
                form.readVariables.push_back(static_cast<std::uint32_t>(
                    std::find(form.variables.begin(), form.variables.end(), read) - form.variables.begin()));
        }
        for (std::size_t i = 0; keep && i < compiled.code.size(); ++i) {
            if (!readsSlot(compiled.code[i].op)) continue;
            // Each slot-reading instruction is mapped to the form's variable on its slot. One that
            // maps to none or to two drops the form, and later labels with this key are compiled
            // again.
            const std::optional<std::size_t> k = variableAt(compiled.code[i], form.variables, model);
            keep = k.has_value();
            if (keep) form.slotReads.emplace_back(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(*k));
        }
        if (keep) {
            form.rootToken = static_cast<std::uint32_t>(root - tokens.begin());
            // The form points at into itself, not at a copy, which is why into must stay where it
            // is.
            form.program = &into;
            forms_.insert(stored(key_.view()), std::move(form));
        }
        return;
    }

    const Form& form = *found;
    const Program& first = *form.program;
    Program& p = into;
    p = Program();
    p.code = first.code;
    // A label of a known form gets the first program's code, with each recorded instruction's slot
    // set to this label's variable at the same position.
    for (const auto& [i, k] : form.slotReads)
        p.code[i].a = static_cast<std::int32_t>(model.variables[variables_[k]].slot);
    p.type = first.type;
    p.maxStack = first.maxStack;
    p.reads.reserve(form.readVariables.size());
    for (std::uint32_t k : form.readVariables) p.reads.push_back(variables_[k]);
    // The mapped reads are sorted and deduplicated, since the new model indices need not keep the
    // first program's order.
    std::sort(p.reads.begin(), p.reads.end());
    p.reads.erase(std::unique(p.reads.begin(), p.reads.end()), p.reads.end());
    p.readsDeadlock = first.readsDeadlock;
    // The place is this label's own, taken from its token at the form's root position.
    p.where = text.place(tokens[form.rootToken].offset);
    // The shape is found again, because its conditions and factors name slots.
    p.shape = findShape(p);
}

}  // namespace quorvel::verify
