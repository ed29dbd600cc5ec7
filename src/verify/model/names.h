// What a name stands for, in the global scope or a process's, and the
// words no model may declare.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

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

class Scope {
public:
    explicit Scope(const Scope* parent = nullptr) : parent_(parent) {}

    const Symbol* find(const std::string& name) const;
    // Only this scope, not its parent's.
    const Symbol* findHere(const std::string& name) const;
    void add(const std::string& name, const Symbol& symbol) { names_[name] = symbol; }

private:
    const Scope* parent_;
    std::unordered_map<std::string, Symbol> names_;
};

// The global scope before any declaration: the built-in constants.
Scope builtinScope();

// Why `name` cannot be declared, or null when it can: a keyword of the
// language, or the name of a built-in function.
const char* reservedBecause(std::string_view name);

// Keywords of unsupported declarations and statements, with what they are.
const char* unsupportedKeyword(std::string_view word);

}  // namespace quorvel::verify
