/*
 * Checks the model names that reactants' source texts turn into. Each node is taken once, at its
 * first entry in use.named, and its source text is turned into a model name by modelName. Source
 * texts are grouped by model name, and only the first distinct text under a name is tested against
 * the model checker's rules. Every further distinct text under the same name gets a warning, with
 * a note pointing at the first.
 */
#include "check/model_names.h"

#include <map>
#include <vector>

#include "base/bytes.h"
#include "base/model_words.h"
#include "base/printable.h"
#include "network/element_description.h"
#include "network/reactant_name.h"
#include "network/reaction_rules.h"

namespace quorvel::check {
namespace {

// The rejection message below names 4000 as well, so the two must change together.
constexpr std::size_t longestIdentifier = 4000;

// Why the model checker rejects a name, or null.
const char* rejection(const std::string& name, std::size_t processes) {
    // Tests run in this order and the first that fails gives the reason: empty, leading digit,
    // length, model word, then a clash with one of the first `processes` process names.
    if (name.empty()) return "is empty, which leaves the declaration without a variable name";
    if (isAsciiDigit(static_cast<unsigned char>(name[0])))
        return "starts with a digit, which no identifier of the model checker may";
    if (name.size() > longestIdentifier) return "is longer than the 4000 characters an identifier may have";
    switch (modelWordOf(name)) {
    case ModelWord::Keyword:
    case ModelWord::Function: return "is a reserved word of the model checker, so the declaration is rejected";
    case ModelWord::BuiltinName: return "is a name the model checker defines itself, so it is defined twice";
    case ModelWord::QueryKeyword:
        return "is a query keyword of the model checker, which breaks every query naming it";
    case ModelWord::None: break;
    }
    if (isProcessName(name, processes)) return "is also the name of a reaction's process, so it is defined twice";
    return nullptr;
}

}  // namespace

void checkModelNames(const ReactionUse& use, Findings& findings) {
    // Per model name: the first node of each distinct source text.
    std::map<std::string, std::vector<const NamedReactant*>> sources;
    std::map<const Node*, bool> seen;
    for (const NamedReactant& r : use.named) {
        // A node named by several edges counts once; operator[] inserts false for a node not met
        // before.
        if (seen[r.node]) continue;
        seen[r.node] = true;
        std::string name;
        modelName(r.source, name);
        auto& list = sources[name];
        bool known = false;
        // Texts are compared, not nodes, so two nodes with the same source text are one entry and
        // are not reported.
        for (const NamedReactant* other : list) known = known || std::string_view(other->source) == r.source;
        if (!known) list.push_back(&r);
        // Only the first entry under a name is tested, so a name that is rejected is reported
        // once, however many texts map to it.
        if (list.size() == 1 && !known) {
            if (const char* why = rejection(name, use.processes))
                findings.error(r.source, r.node,
                               describeElement(r.node) + ": its model name \"" + printable(name) + "\" " + why);
        }
    }
    for (const auto& [name, list] : sources) {
        // Index 0 is the first text met under the name; every later one is warned about, with a
        // note at index 0.
        for (std::size_t i = 1; i < list.size(); ++i) {
            const NamedReactant& r = *list[i];
            Finding& f = findings.warning(r.source, r.node,
                                          describeElement(r.node) + ": \"" + printable(r.source) +
                                              "\" becomes the model name \"" + printable(name) +
                                              "\", as does \"" + printable(list[0]->source) +
                                              "\": the two share one variable (rename one so that they differ in a letter or digit)");
            f.note(list[0]->source, describeElement(list[0]->node) + " is named \"" +
                                        printable(list[0]->source) + "\"");
        }
    }
}

}  // namespace quorvel::check
