/*
 * Parses a written model document, or a single template fragment, with rapidxml into the plain
 * Label, Location, Transition, Template and Model structs, and supplies text helpers that the
 * tests run on the parsed strings. readModel and readTemplate both go through parsed, which copies
 * the text into a zero-terminated buffer, parses it with closing-tag checking and hands the
 * document to a lambda. templateFrom copies every name, attribute and text it needs out as
 * std::string, because the buffer dies when parsed returns. identifiersIn, declaredNames and
 * systemProcesses split label expressions, the global declaration and the system line into names,
 * the last two throwing std::runtime_error on a shape they do not expect.
 */
#include "model_inspection.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <rapidxml/rapidxml.hpp>

namespace quorvel::test {
namespace {

using XmlNode = rapidxml::xml_node<char>;

// A missing attribute reads as an empty string, so callers cannot tell it from an empty value.
std::string attribute(const XmlNode* node, const char* name) {
    const auto* a = node->first_attribute(name);
    return a ? std::string(a->value(), a->value_size()) : std::string();
}

// True only when both coordinates are present; either one alone counts as unplaced.
bool placed(const XmlNode* node) { return node->first_attribute("x") && node->first_attribute("y"); }

// A null node gives "", so an absent name or declaration child reads as empty text rather than
// failing.
std::string text(const XmlNode* node) { return node ? std::string(node->value(), node->value_size()) : ""; }

std::vector<Label> labelsOf(const XmlNode* parent) {
    std::vector<Label> labels;
    // Labels are kept in document order, and findLabel later takes the first of a kind.
    for (const XmlNode* l = parent->first_node("label"); l; l = l->next_sibling("label"))
        labels.push_back({attribute(l, "kind"), text(l), placed(l)});
    return labels;
}

Template templateFrom(const XmlNode* t) {
    Template result;
    result.name = text(t->first_node("name"));
    result.declaration = text(t->first_node("declaration"));
    for (const XmlNode* l = t->first_node("location"); l; l = l->next_sibling("location"))
        result.locations.push_back({attribute(l, "id"), placed(l), labelsOf(l)});
    // Without an init element, init stays empty and will not match any location id.
    if (const XmlNode* init = t->first_node("init")) result.init = attribute(init, "ref");
    for (const XmlNode* tr = t->first_node("transition"); tr; tr = tr->next_sibling("transition")) {
        Transition transition;
        if (const XmlNode* s = tr->first_node("source")) transition.source = attribute(s, "ref");
        if (const XmlNode* d = tr->first_node("target")) transition.target = attribute(d, "ref");
        transition.labels = labelsOf(tr);
        // nailsPlaced starts true and is only ANDed with each nail, so a transition with no nails
        // reads as placed; callers check the count separately.
        transition.nails = 0;
        transition.nailsPlaced = true;
        for (const XmlNode* n = tr->first_node("nail"); n; n = n->next_sibling("nail")) {
            ++transition.nails;
            transition.nailsPlaced = transition.nailsPlaced && placed(n);
        }
        result.transitions.push_back(transition);
    }
    return result;
}

template <typename Read>
auto parsed(const std::string& xml, Read read) {
    // rapidxml parses in place and needs a terminating zero, so the text is copied into a writable
    // buffer with a '\0' appended; a zero byte inside the text ends parsing there.
    std::vector<char> buffer(xml.begin(), xml.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> document;
    try {
        // With parse_validate_closing_tags, an end tag naming a different element is a parse error
        // rather than being accepted.
        document.parse<rapidxml::parse_validate_closing_tags>(buffer.data());
    } catch (const rapidxml::parse_error& e) {
        throw std::runtime_error(std::string("not XML: ") + e.what());
    }
    // read must copy everything it returns, since the buffer and the node tree are destroyed when
    // this function returns.
    return read(document);
}

}  // namespace

Model readModel(const std::string& document) {
    return parsed(document, [](rapidxml::xml_document<char>& doc) {
        const XmlNode* nta = doc.first_node("nta");
        // Any sibling after nta, such as a second root element, makes the document fail.
        if (!nta || nta->next_sibling()) throw std::runtime_error("the document is not one nta element");
        Model model;
        for (const XmlNode* child = nta->first_node(); child; child = child->next_sibling()) {
            // Only element children are recorded in topLevelOrder; elements other than
            // declaration, template and system are listed but otherwise ignored.
            if (child->type() != rapidxml::node_element) continue;
            std::string name(child->name(), child->name_size());
            model.topLevelOrder.push_back(name);
            if (name == "declaration") model.declaration = text(child);
            else if (name == "template") model.templates.push_back(templateFrom(child));
            else if (name == "system") model.system = text(child);
        }
        return model;
    });
}

Template readTemplate(const std::string& fragment) {
    return parsed(fragment, [](rapidxml::xml_document<char>& doc) {
        const XmlNode* t = doc.first_node("template");
        if (!t || t->next_sibling()) throw std::runtime_error("the text is not one template element");
        return templateFrom(t);
    });
}

std::vector<std::string> identifiersIn(const std::string& expression) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < expression.size();) {
        unsigned char c = static_cast<unsigned char>(expression[i]);
        // A number is skipped whole: digits and dots, then an optional e or E with a sign and
        // digits, so "5e-1" and "0.01" yield no names, while "1.0 * _K * _A" yields "_K" and "_A".
        if (std::isdigit(c)) {
            while (i < expression.size() && (std::isdigit(static_cast<unsigned char>(expression[i])) || expression[i] == '.')) ++i;
            if (i < expression.size() && (expression[i] == 'e' || expression[i] == 'E')) {
                ++i;
                if (i < expression.size() && (expression[i] == '+' || expression[i] == '-')) ++i;
                while (i < expression.size() && std::isdigit(static_cast<unsigned char>(expression[i]))) ++i;
            }
        } else if (std::isalpha(c) || c == '_') {
            std::size_t start = i;
            while (i < expression.size() &&
                   (std::isalnum(static_cast<unsigned char>(expression[i])) || expression[i] == '_'))
                ++i;
            names.push_back(expression.substr(start, i - start));
        } else {
            ++i;
        }
    }
    return names;
}

std::vector<std::string> declaredNames(const std::string& declaration) {
    const std::string prefix = "int[0,2147483647] ";
    // The text must start with the exact prefix and end in ';'. For "int[0,2147483647] A=1, B=2;"
    // the list is "A=1, B=2", giving "A" and "B".
    if (declaration.compare(0, prefix.size(), prefix) != 0 || declaration.empty() || declaration.back() != ';')
        throw std::runtime_error("unexpected declaration: " + declaration);
    std::vector<std::string> names;
    std::string list = declaration.substr(prefix.size(), declaration.size() - prefix.size() - 1);
    std::stringstream entries(list);
    for (std::string entry; std::getline(entries, entry, ',');) {
        std::size_t start = entry.find_first_not_of(' ');
        std::size_t equals = entry.find('=');
        // Each entry needs a non-blank start and an '='; an empty list, as in "int[0,2147483647]
        // ;", yields one blank entry and throws.
        if (start == std::string::npos || equals == std::string::npos) throw std::runtime_error("bad entry: " + entry);
        // The name runs from the first non-space character up to the '='.
        names.push_back(entry.substr(start, equals - start));
    }
    return names;
}

std::vector<std::string> systemProcesses(const std::string& system) {
    const std::string prefix = "system ";
    if (system.compare(0, prefix.size(), prefix) != 0 || system.empty() || system.back() != ';')
        throw std::runtime_error("unexpected system line: " + system);
    std::vector<std::string> names;
    // "system A, B;" gives "A" and "B"; a blank entry, as in "system ;", becomes an empty name
    // instead of throwing.
    std::stringstream entries(system.substr(prefix.size(), system.size() - prefix.size() - 1));
    for (std::string entry; std::getline(entries, entry, ',');) {
        std::size_t start = entry.find_first_not_of(' ');
        names.push_back(start == std::string::npos ? std::string() : entry.substr(start));
    }
    return names;
}

// Returns the first label of the kind, or nullptr when there is none.
const Label* findLabel(const std::vector<Label>& labels, const std::string& kind) {
    for (const Label& label : labels)
        if (label.kind == kind) return &label;
    return nullptr;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Throws when the file cannot be opened; otherwise returns its bytes unchanged, binary mode
    // keeping line endings as stored.
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace quorvel::test
