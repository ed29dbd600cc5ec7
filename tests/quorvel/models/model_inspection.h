// Reads a model document (or one template) back, to check what the model
// checker relies on: ids, references, names and the label expressions.
#pragma once

#include <string>
#include <vector>

namespace quorvel::test {

struct Label {
    std::string kind;
    std::string text;
    bool placed;  // has x and y
};

struct Location {
    std::string id;
    bool placed;
    std::vector<Label> labels;
};

struct Transition {
    std::string source;
    std::string target;
    std::vector<Label> labels;
    std::size_t nails;
    bool nailsPlaced;
};

struct Template {
    std::string name;
    std::string declaration;
    std::vector<Location> locations;
    std::string init;
    std::vector<Transition> transitions;
};

struct Model {
    std::string declaration;
    std::vector<Template> templates;
    std::string system;
    std::vector<std::string> topLevelOrder;  // element names directly under nta
};

// Throws std::runtime_error when the text is not XML as expected.
Model readModel(const std::string& document);
Template readTemplate(const std::string& fragment);

// The identifiers an expression of the declaration language mentions,
// number literals such as 5e-1 left out.
std::vector<std::string> identifiersIn(const std::string& expression);

// Names declared by the global "int[0,2147483647] A=1, B=2;" declaration.
std::vector<std::string> declaredNames(const std::string& declaration);

// The names after "system" in the system line.
std::vector<std::string> systemProcesses(const std::string& system);

const Label* findLabel(const std::vector<Label>& labels, const std::string& kind);

std::string readFile(const std::string& path);

}  // namespace quorvel::test
