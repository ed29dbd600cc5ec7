// Labels that differ only in the variables they name compile to the same
// program over other slots: every converted reaction of one kind is such a
// label. The first of a form is parsed and compiled; the others take its
// program with their own slots, reads and place.
//
// A label's form is its tokens with each variable replaced by its number
// of first appearance and what the compiler makes of it (its kind, whether
// some transition assigns it, and, if not, the value it is folded to);
// every other name, every literal and every operator stays as written. Two
// labels of one form parse to the same tree and compile to the same code
// but for the variables' slots, so the rebound program is the one
// compiling would give. Labels with tokens outside plain expressions (a
// member P.x, brackets, assignments) are always parsed and compiled.
//
// A label of a new form is still not parsed when one of the same tokens
// but for its variables and its doubles' values was: the tree parsed then
// takes this label's names and doubles, and is compiled. (A compiler's
// refusal is found again with every label parsed alone, model_builder.h,
// so only a tree that compiles needs its new offsets: the root's.)
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "verify/model/expression_compiler.h"
#include "verify/model/lexer.h"
#include "verify/model/model.h"
#include "verify/model/name_table.h"
#include "verify/model/names.h"
#include "verify/model/placed_text.h"
#include "verify/model/syntax.h"

namespace quorvel::verify {

class SharedPrograms {
public:
    // What compiles a label that has no form seen before: its program, and
    // the offset in the text of the expression it was compiled from.
    using Parse = std::function<std::unique_ptr<Expr>(std::vector<Token> tokens)>;
    using Compile = std::function<Program(const Expr& expression)>;

    // The program of `text` as `wanted`, named in `scope` over `model`'s
    // variables (whose `assigned` flags are final), made in `into`. The
    // first program of a form is not copied but read where it was made:
    // `into` must stay where it is, unchanged, while programs are asked.
    // The labels that follow are another process's: the names it looked
    // up are forgotten.
    void nextProcess() { looked_.clear(); }

    void program(Program& into, const PlacedText& text, const Scope& scope, const Model& model, Wanted wanted,
                 const Parse& parse, const Compile& compile);

private:
    struct Form {
        const Program* program = nullptr;  // the first of the form, in the model
        std::uint32_t rootToken = 0;        // the token the compiled expression starts at
        std::vector<std::uint32_t> variables;  // per variable of the form, its index in the model
        // Found once for the form, not again per label: per instruction
        // that reads a slot, its index and the form's variable it reads;
        // per entry of the program's reads, the form's variable.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> slotReads;
        std::vector<std::uint32_t> readVariables;
    };

    struct Tree {
        std::unique_ptr<Expr> root;
        std::uint32_t rootToken = 0;
        // Its names and doubles, each with the token it was read from.
        std::vector<std::pair<Expr*, std::uint32_t>> leaves;
    };

    const Expr& parsed(std::vector<Token>& tokens, const PlacedText& text, const Parse& parse,
                       std::unique_ptr<Expr>& owned);

    // The names last found in `scope`: a process's labels name the same
    // few variables again and again. Valid while the scope gains no name.
    const Symbol* lookup(const Scope& scope, std::string_view name);

    // A key's bytes, built in place: adding a few bytes is a copy, not a
    // call.
    class KeyBytes {
    public:
        void clear() { size_ = 0; }
        void add(const void* bytes, std::size_t n) {
            if (size_ + n > bytes_.size()) bytes_.resize(std::max(2 * bytes_.size(), size_ + n + 256));
            std::memcpy(&bytes_[size_], bytes, n);
            size_ += n;
        }
        template <typename T>
        void add(const T& value) {
            add(&value, sizeof value);
        }
        void add(std::string_view text) { add(text.data(), text.size()); }
        std::string_view view() const { return std::string_view(bytes_.data(), size_); }

    private:
        std::string bytes_;
        std::size_t size_ = 0;
    };

    // The maps' keys, kept where they were first stored.
    std::string_view stored(std::string_view key) { return keys_.emplace_back(key); }

    std::deque<std::string> keys_;
    NameTable<Form> forms_;
    NameTable<Tree> trees_;
    // Reused from one label to the next.
    std::vector<Token> tokens_;
    KeyBytes key_;
    KeyBytes treeKey_;
    std::vector<std::string_view> spellings_;
    std::vector<std::uint32_t> variables_;
    const Scope* lookedIn_ = nullptr;
    std::vector<std::pair<std::string_view, const Symbol*>> looked_;
};

}  // namespace quorvel::verify
