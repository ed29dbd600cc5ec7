// What a name stands for, in the global scope or a process's, and the
// words no model may declare.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "verify/model/name_table.h"
#include "verify/model/program.h"

namespace quorvel::verify {

struct Symbol {
    enum class Kind : std::uint8_t { Variable, Constant, Template, Location, Process };
    Kind kind = Kind::Constant;
    ValueType type = ValueType::Int;
    std::uint32_t index = 0;  // Variable: into Model::variables; Template, Location, Process: their index
    std::int64_t integer = 0; // Constant
    double real = 0;          // Constant (Double)
    const char* where = nullptr;
    bool builtin = false;
};

// Names are looked up as views of the text that spells them, so that a
// lookup builds no string: the scope keeps its own copy of every name it
// holds, in chunks that stay where they are when the scope moves.
class Scope {
public:
    explicit Scope(const Scope* parent = nullptr) : parent_(parent) {}
    Scope(Scope&&) = default;
    Scope& operator=(Scope&&) = default;
    // A copy's keys would view the original's bytes.
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    const Symbol* find(std::string_view name) const;
    // Only this scope, not its parent's.
    const Symbol* findHere(std::string_view name) const;
    // Only its parent's and theirs.
    const Symbol* findOutside(std::string_view name) const { return parent_ ? parent_->find(name) : nullptr; }
    void add(std::string_view name, const Symbol& symbol);
    // A find of `name` is coming: its first reads are asked for now.
    void prefetch(std::string_view name) const {
        for (const Scope* s = this; s; s = s->parent_) s->names_.prefetch(name);
    }
    bool empty() const { return names_.empty(); }
    // Every name of this scope and its parents', for suggestions.
    template <typename Fn>
    void forEach(Fn fn) const {
        for (const Scope* s = this; s; s = s->parent_)
            s->names_.forEach(fn);
    }

private:
    std::string_view keep(std::string_view name);

    const Scope* parent_;
    NameTable<Symbol> names_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

// The global scope before any declaration: the built-in constants.
Scope builtinScope();

// Why `name` cannot be declared, or null when it can: a keyword of the
// language, or the name of a built-in function.
const char* reservedBecause(std::string_view name);

// Keywords of unsupported declarations and statements, with what they are.
const char* unsupportedKeyword(std::string_view word);

}  // namespace quorvel::verify
