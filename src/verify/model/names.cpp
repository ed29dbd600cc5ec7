#include "verify/model/names.h"

#include <algorithm>

#include "base/model_words.h"

namespace quorvel::verify {

const Symbol* Scope::find(std::string_view name) const {
    for (const Scope* s = this; s; s = s->parent_)
        if (const Symbol* found = s->findHere(name)) return found;
    return nullptr;
}

const Symbol* Scope::findHere(std::string_view name) const {
    // Most processes declare nothing: their scope is passed without
    // hashing the name.
    return names_.find(name);
}

void Scope::add(std::string_view name, const Symbol& symbol) {
    // Kept first, so that the name is hashed once; a name given again
    // (which the readers refuse before they add it) takes its bytes back.
    const std::string_view kept = keep(name);
    auto [it, added] = names_.insert(kept, symbol);
    if (!added) {
        it->second = symbol;
        next_ -= kept.size();
        left_ += kept.size();
    }
}

std::string_view Scope::keep(std::string_view name) {
    if (name.size() > left_) {
        // Small first, for the many scopes of a process that name a
        // location or two; larger as a scope grows.
        const std::size_t grown = chunks_.empty() ? 64 : std::min<std::size_t>(std::size_t(64) << chunks_.size(), 1 << 16);
        const std::size_t n = std::max(name.size(), grown);
        chunks_.push_back(std::make_unique<char[]>(n));
        next_ = chunks_.back().get();
        left_ = n;
    }
    std::copy(name.begin(), name.end(), next_);
    const std::string_view kept(next_, name.size());
    next_ += name.size();
    left_ -= name.size();
    return kept;
}

Scope builtinScope() {
    Scope scope;
    auto constant = [&](const char* name, ValueType type, std::int64_t integer, double real) {
        Symbol s;
        s.kind = Symbol::Kind::Constant;
        s.type = type;
        s.integer = integer;
        s.real = real;
        s.builtin = true;
        scope.add(name, s);
    };
    for (const BuiltinConstant& c : builtinConstants())
        constant(c.name, c.integer ? ValueType::Int : ValueType::Double, c.intValue, c.realValue);
    for (std::string_view type : builtinTypes()) {
        Symbol s;
        s.kind = Symbol::Kind::Template;  // a type name: nothing to evaluate
        s.builtin = true;
        scope.add(type, s);
    }
    return scope;
}

const char* reservedBecause(std::string_view name) {
    switch (modelWordOf(name)) {
    case ModelWord::Keyword: return "is a keyword of the model language";
    case ModelWord::Function: return "is the name of a built-in function";
    default: return nullptr;
    }
}

const char* unsupportedKeyword(std::string_view word) {
    struct Entry {
        const char* word;
        const char* what;
    };
    static const Entry entries[] = {
        {"clock", "clocks"},
        {"chan", "channels"},
        {"broadcast", "channels"},
        {"urgent", "urgent channels"},
        {"typedef", "type definitions (typedef)"},
        {"struct", "structs"},
        {"scalar", "scalar types"},
        {"meta", "meta variables"},
        {"void", "functions"},
        {"hybrid", "hybrid clocks"},
        {"string", "strings"},
        {"priority", "priorities"},
        {"import", "imported functions"},
    };
    for (const Entry& e : entries)
        if (word == e.word) return e.what;
    return nullptr;
}

}  // namespace quorvel::verify
