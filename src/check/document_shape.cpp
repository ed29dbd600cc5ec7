/*
 * Checks whether the converter would read anything from the document: a file that is empty or
 * holds no element, top-level elements none of which is named "graph", nodes and edges nested
 * where the converter never looks, the two time settings of each top-level graph, and a model left
 * with no process. checkDocumentShape needs the converter's Network, and checkSomethingConverts
 * needs the ReactionUse that checkReactions has produced, so it runs after the reactions.
 */
#include "check/document_shape.h"

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/file_kind.h"
#include "base/printable.h"
#include "network/attribute_lookup.h"
#include "network/edge_entries.h"
#include "network/element_description.h"
#include "network/keys.h"
#include "network/numbers.h"
#include "network/reaction_rules.h"

namespace quorvel::check {
namespace {

constexpr const char* program = "quorvel-check";

// Skips non-element siblings such as text or comments; null when no sibling is an element.
const Node* firstElement(const Node* node) {
    while (node && !isElement(node)) node = node->next_sibling();
    return node;
}

// Drops any prefix up to the last colon, so "x:Graph" gives "Graph"; a name without a colon is
// returned whole.
std::string_view localName(const Node* element) {
    std::string_view name(element->name(), element->name_size());
    std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns false for a non-element before reaching parent()->parent(), so the document node itself,
// the parent of a top-level element, can be passed.
bool isTopGraph(const Node* element) {
    return element && isElement(element) && hasName(element, "graph") && !element->parent()->parent();
}

// Nodes and edges that are not children of a top-level graph, counted by
// the element that holds them. One with the id of a node or edge directly
// in a top-level graph is read as that copy, which quorvel-import makes of
// a group's reactions and the nodes a reaction names; the note suggests
// quorvel-import only where it would copy something.
void checkUnreached(const Document& document, const Network& network, Findings& findings) {
    struct Count {
        std::size_t nodes = 0, edges = 0;
        bool copies = false;  // quorvel-import would copy one of them into the top graph
    };
    // Ids of the edges the converter reads, used to tell a nested edge that repeats one of them.
    std::unordered_set<std::string_view> topEdgeIds;
    for (const Node* edge : network.edges)
        if (const char* id = getAttribute("id", edge)) topEdgeIds.insert(id);
    // Nodes are matched through network.nodeById and edges through topEdgeIds; an element without
    // an id never counts as a copy.
    auto copied = [&](const Node* element, bool isNode) {
        const char* id = getAttribute("id", element);
        return id && (isNode ? network.nodeById(id) != nullptr : topEdgeIds.count(id) > 0);
    };
    // holders keeps first-seen order so warnings come out in document order; held maps each holder
    // to its counts.
    std::map<const Node*, Count> held;
    std::vector<const Node*> holders;
    std::vector<const Node*> nested;     // nodes without a copy
    std::vector<const Node*> reactions;  // the converter's, then nested ones without a copy
    for (const Node* edge : network.edges)
        if (isReaction(edge)) reactions.push_back(edge);
    // Depth-first walk over the whole document on an explicit stack, so deep nesting does not
    // recurse; children are pushed in order and so visited last-first.
    std::vector<const Node*> stack;
    for (const Node* top = document.first_node(); top; top = top->next_sibling()) stack.push_back(top);
    while (!stack.empty()) {
        const Node* element = stack.back();
        stack.pop_back();
        if (!isElement(element)) continue;
        bool isNode = hasName(element, "node"), isEdge = hasName(element, "edge");
        // Children of a top-level graph are not counted but are still descended into, so graphs
        // nested below them are found.
        if ((isNode || isEdge) && !isTopGraph(element->parent()) && !copied(element, isNode)) {
            const Node* holder = element->parent();
            if (!held.count(holder)) holders.push_back(holder);
            Count& count = held[holder];
            (isNode ? count.nodes : count.edges) += 1;
            if (isNode) nested.push_back(element);
            else if (isReaction(element)) {
                count.copies = true;
                reactions.push_back(element);
            }
        }
        for (const Node* child = element->first_node(); child; child = child->next_sibling()) stack.push_back(child);
    }
    // A nested node that a reaction names, where the top graph has no node
    // by that id or label.
    std::unordered_set<std::string_view> ids, labels;
    // Collects ids named by source or target, and labels named by the reactant entries, that the
    // top graph lacks; a nested node matching either makes its holder one quorvel-import would
    // copy.
    for (const Node* edge : reactions) {
        for (const char* end : {"source", "target"})
            if (const char* id = getAttribute(end, edge); id && !network.nodeById(id)) ids.insert(id);
        EdgeEntries entries = readEdgeEntries(edge->first_node());
        for (EdgeEntries::Key key : {EdgeEntries::ReactantE1, EdgeEntries::ReactantE2, EdgeEntries::OutputReactant})
            if (const char* label = entries[key]; label && !network.nodeByLabel(label)) labels.insert(label);
    }
    for (const Node* node : nested) {
        const char* id = getAttribute("id", node);
        const char* label = getAttribute("label", node);
        if ((id && ids.count(id)) || (label && labels.count(label))) held[node->parent()].copies = true;
    }
    for (const Node* holder : holders) {
        // The document node holds top-level nodes and edges that sit outside any graph; those are
        // not reported here.
        if (!isElement(holder)) continue;
        const Count& c = held[holder];
        std::string what;
        // Builds the count text, e.g. "2 nodes", "1 edge" or "1 node and 3 edges".
        if (c.nodes) what = std::to_string(c.nodes) + (c.nodes == 1 ? " node" : " nodes");
        if (c.edges) what += (what.empty() ? "" : " and ") + std::to_string(c.edges) + (c.edges == 1 ? " edge" : " edges");
        Finding& f = findings.warning(startOf(holder), holder,
                                      describeElement(holder) + " holds " + what +
                                          " that the converter never reads: it reads only the nodes and edges "
                                          "directly inside a top-level graph");
        // Only a nested graph gets the note, and it suggests quorvel-import only when copies is
        // set.
        if (hasName(holder, "graph"))
            f.note(startOf(holder), std::string("a nested graph, such as a group or a session's subnetwork: move its "
                                                "nodes and edges into the top-level graph") +
                                        (c.copies ? ", or run quorvel-import on the file" : ""));
    }
}

}  // namespace

void checkDocumentShape(const Source& source, const Document& document, const Network& network,
                        Findings& findings) {
    const Node* root = firstElement(document.first_node());
    if (!root) {
        // Tells a file of only blanks apart from one with content but no element, such as only a
        // declaration or a comment.
        bool empty = trimmed(std::string_view(source.data(), source.size())).empty();
        findings.error(nullptr, nullptr,
                       std::string(empty ? "the file is empty" : "the file holds no element") +
                           ": the model would have no reactants and no processes, which the model checker rejects");
        return;
    }
    bool graph = false;
    // Any top-level graph among the siblings is enough; the error names only the first element.
    for (const Node* top = root; top; top = top->next_sibling())
        graph = graph || (isElement(top) && hasName(top, "graph"));
    if (!graph) {
        std::string name = printable(std::string(root->name(), root->name_size()));
        Finding& f = findings.error(startOf(root), root,
                                    "the top-level element is \"" + name +
                                        "\", and the converter reads only top-level elements named exactly "
                                        "\"graph\": it would read nothing");
        std::string hint = fileKindHint(sniffFileKind(source.data(), source.size()), program, source.path());
        std::string_view local = localName(root);
        // Compares the local name with "graph" ignoring ASCII case: OR-ing 0x20 lowercases a
        // letter, so "GRAPH" or "x:Graph" match.
        bool isGraph = local.size() == 5;
        for (std::size_t i = 0; isGraph && i < 5; ++i) isGraph = (local[i] | 0x20) == "graph"[i];
        // A file-kind hint takes precedence over the spelling note; with neither, the error stands
        // alone.
        if (!hint.empty()) f.note(startOf(root), hint);
        else if (isGraph)
            f.note(startOf(root), "write the element name as \"graph\": without a namespace prefix, in lower case");
        return;
    }
    checkUnreached(document, network, findings);
}

void checkSettings(const Node* firstTop, Findings& findings) {
    for (const Node* top = firstTop; top; top = top->next_sibling()) {
        if (!isElement(top) || !hasName(top, "graph")) continue;
        for (const char* key : graphKeys) {
            const char* text = getAtt(key, top->first_node());
            if (!text) continue;
            Reading r = readNumber(text);
            float value = readSetting(text);
            std::string what = describeElement(top) + ": \"" + key + "\" \"" + printable(text) + "\"";
            // Errors come first: a value that reads as 0 or nan, or one like 1e-39 whose inverse,
            // 1e39, is beyond float range. Only then is a partial reading reported, such as "1,5",
            // read as far as "1" with a note about the decimal point. A negative value comes next,
            // and an infinite one last.
            if (r.nothing() || value == 0.0f || std::isnan(value))
                findings.error(text, top,
                               what + " reads as " + (std::isnan(value) ? "nan" : "0") +
                                   ", which makes every rate scale " + (std::isnan(value) ? "nan" : "inf") +
                                   ", a number the model checker cannot read");
            else if (!std::isfinite(1.0f / value))
                // The scale divides by the setting in single precision.
                findings.error(text, top,
                               what + " is so close to 0 that its inverse is beyond the range of a float, which "
                                      "makes every rate scale inf, a number the model checker cannot read");
            else if (!r.whole())
                findings
                    .warning(text, top,
                             what + " is read only as far as " + printable(std::string(text, r.end)) +
                                 " (the number stops there)")
                    .note(text, r.rest().substr(0, 1) == "," ? "write the decimal point as \".\""
                                                           : "a setting is one number, such as 1.5");
            else if (value < 0)
                findings.warning(text, top, what + " is negative, which makes every rate of the model negative");
            else if (std::isinf(value))
                findings.warning(text, top, what + " is beyond the range of a float, which makes every rate 0");
        }
    }
}

void checkSomethingConverts(const Node* firstTop, const Network& network, const ReactionUse& use,
                            Findings& findings) {
    // An edge without "k" stops the converter before any reaction counts.
    if (use.processes > 0 || use.stopped) return;
    // Only the first top-level graph carries the error.
    const Node* graph = nullptr;
    for (const Node* top = firstTop; top && !graph; top = top->next_sibling())
        if (isElement(top) && hasName(top, "graph")) graph = top;
    if (!graph) return;  // already reported as such
    Finding& f = findings.error(startOf(graph), graph,
                                "no reaction becomes a process: the model's system line would be empty, which "
                                "the model checker rejects");
    // With no edge read, the cause is nesting; otherwise the edges exist but each has a "k" that
    // drops its reaction.
    if (network.edges.empty())
        f.note(nullptr, "the converter reads no edge: none is directly inside a top-level graph");
    else
        f.note(nullptr, "every edge has a \"k\" that reads as 0, and such reactions are dropped");
}

}  // namespace quorvel::check
