// The compiled model: what the reader makes of a model file, and all that
// the engines need of it. Nothing here refers back to the text except the
// `where` pointers, which point into the loaded model file for diagnostics.
//
// Interface (kept stable; additions only):
// - Model::variables: every value of a state. Each has a slot: an index
//   into State::ints (int, bool and a process's location) or
//   State::doubles (double). Template-local variables are instantiated per
//   process and named "Process.name".
// - Model::processes: per process its locations (each with the compiled
//   `exponentialrate` program, a double-valued Program, empty when the
//   location has none, which means rate 1), its initial location, and its
//   transitions indexed by source location (Process::outgoing).
// - Transition: guard (bool Program, empty = true) and assignments run in
//   order, each a target variable and an int or double Program for its new
//   value (`x += e` and `x++` compile to `x = x + e`, `x = x + 1`).
// - Program::reads: the variables a program reads that some transition
//   assigns (the others are folded in as constants).
// - initialState(model): the state the initialisers give. Evaluator
//   (evaluator.h) runs programs over a State; StateLayout (state_layout.h)
//   packs the stored part of a State into bytes and back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "verify/model/names.h"
#include "verify/model/program.h"
#include "verify/model/state.h"

namespace quorvel::verify {

enum class VariableKind : std::uint8_t { Int, Bool, Double, Location };

struct Variable {
    std::string name;  // "A", or "Reaction1.x" for a local, or "Reaction1" for a location
    VariableKind kind = VariableKind::Int;
    std::uint32_t slot = 0;   // into State::ints, or State::doubles for Double
    std::int32_t low = 0;     // the declared range (Int, Bool, Location)
    std::int32_t high = 0;
    std::int32_t initial = 0;  // Int, Bool, Location
    double initialDouble = 0;  // Double
    int process = -1;          // the owning process of a local or a location, else -1
    bool assigned = false;     // some transition changes it
    const char* where = nullptr;  // its declaration (or the process's name)
};

struct Assignment {
    std::uint32_t variable = 0;  // into Model::variables
    Program value;               // Int (for Int and Bool targets) or Double
    const char* where = nullptr;
};

struct Transition {
    std::uint32_t process = 0;
    std::uint32_t source = 0;  // location indexes within the process
    std::uint32_t target = 0;
    Program guard;             // empty: always enabled
    std::vector<Assignment> assignments;
    const char* where = nullptr;  // the <transition> element
};

struct Location {
    std::string name;   // as written, or "_" + id when unnamed
    std::string id;
    Program rate;       // Double; empty: no exponentialrate label (rate 1)
    const char* where = nullptr;
};

struct Process {
    std::string name;
    std::string templateName;
    // What it does, from the converter's comment before its template
    // (reaction_comment.h); empty for other models.
    std::string description;
    std::vector<Location> locations;
    std::uint32_t initial = 0;
    std::uint32_t locationVariable = 0;  // into Model::variables
    // Per source location, indexes into Model::transitions, in file order.
    std::vector<std::vector<std::uint32_t>> outgoing;
    const char* where = nullptr;
};

struct Model {
    std::vector<Variable> variables;
    std::vector<Process> processes;
    std::vector<Transition> transitions;
    std::uint32_t intSlots = 0;
    std::uint32_t doubleSlots = 0;
    unsigned maxStack = 1;  // of every program, for the Evaluator
    // The global names (variables, constants, built-ins), for compiling
    // queries and other expressions over the model later.
    std::shared_ptr<const Scope> globals;

    // The variable named `name` ("A", "P.x", or "P" for P's location), or -1.
    int find(const std::string& name) const;
};

State initialState(const Model& model);

}  // namespace quorvel::verify
