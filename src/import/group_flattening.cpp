/*
 * Copies reactions from nested graphs, and the nodes they need, into the top graph as edits placed
 * after the top-level element holding them. Three passes share one member list: collect and index
 * the members, mark what must be copied by following each reaction's ends, then build each marked
 * copy with its own name and arrow edits. Each member keeps a report of its own, which joins the
 * main report only when the member is copied.
 */
#include "import/group_flattening.h"

#include <string_view>
#include <unordered_set>

#include "import/edge_arrows.h"
#include "import/element_extent.h"
#include "import/markup_insertion.h"
#include "import/node_names.h"
#include "network/attribute_lookup.h"
#include "network/element_description.h"
#include "network/reaction_rules.h"
#include "network/text_table.h"

namespace quorvel {
namespace {

struct Member {
    const Node* element;  // a node or edge child of a nested graph
    const Node* top;      // the top graph's child that holds it
    // Set during the marking pass through the pointers held in byId and byLabel.
    bool copy = false;
};

// Every graph below a top-level graph is nested, a child of it included.
// Depth is bounded by the parser's nesting limit.
void collectMembers(const Node* element, const Node* top, std::vector<Member>& members) {
    bool nestedGraph = hasName(element, "graph");
    for (const Node* child = element->first_node(); child; child = child->next_sibling()) {
        if (!isElement(child)) continue;
        // The recursion continues below every child, so members at any depth are tied to the same
        // top element.
        if (nestedGraph && (hasName(child, "node") || hasName(child, "edge"))) members.push_back(Member{child, top});
        collectMembers(child, top, members);
    }
}

std::string_view spanOf(const LoadedText& text, const Node* element) {
    std::size_t at = text.offsetOf(startOf(element));
    return text.original.substr(at, scanElement(text.original, at).end - at);
}

void merge(ImportReport& into, const ImportReport& from) {
    into.findings.append(from.findings);
    into.namesAdded += from.namesAdded;
    into.arrowsAdded += from.arrowsAdded;
    into.elementsCopied += from.elementsCopied;
}

}  // namespace

void flattenGroups(const LoadedText& text, const Node* firstTop, const Network& network, NodeNaming& naming,
                   std::vector<Edit>& edits, ImportReport& report) {
    std::vector<Member> members;
    for (const Node* graph = firstTop; graph; graph = graph->next_sibling()) {
        if (!isElement(graph) || !hasName(graph, "graph")) continue;
        for (const Node* top = graph->first_node(); top; top = top->next_sibling()) {
            if (isElement(top)) collectMembers(top, top, members);
        }
    }
    if (members.empty()) return;

    // The first definition of an id or label among the members.
    TextTable<Member*, std::string_view> byId;
    TextTable<Member*, std::string_view> byLabel;
    std::unordered_set<std::string_view> topEdges;
    // These are the exact bytes of each top-level edge; a nested edge counts as already copied
    // only on a byte-for-byte match.
    for (const Node* edge : network.edges) topEdges.insert(spanOf(text, edge));

    std::vector<ImportReport> memberReports(members.size());
    std::vector<std::vector<Edit>> memberEdits(members.size());
    std::vector<const Node*> reactions;
    for (const Node* edge : network.edges) {
        if (isReaction(edge)) reactions.push_back(edge);
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        Member& member = members[i];
        const Node* element = member.element;
        if (hasName(element, "node")) {
            // A node with xlink:href is neither indexed nor ever copied.
            if (getAttribute("xlink:href", element)) continue;
            if (const char* id = getAttribute("id", element)) byId.insert(id, &member);
            if (const char* label = getAttribute("label", element)) byLabel.insert(label, &member);
        } else if (isReaction(element)) {
            // The arrow edit comes first so that the spliced text compared below matches a copy
            // written by an earlier import, which got its arrow the same way.
            giveArrow(text, element, memberEdits[i], memberReports[i]);
            std::string_view at = spanOf(text, element);
            std::size_t begin = text.offsetOf(startOf(element));
            // A copy made by an earlier import is already in the top graph.
            if (topEdges.count(splice(text.original, begin, begin + at.size(), memberEdits[i])) == 0) {
                member.copy = true;
                // A reaction to be copied joins the list so that its ends are followed like those
                // of a top-level reaction.
                reactions.push_back(element);
            }
        }
    }

    auto mark = [](const auto& table, const char* key) {
        if (!key) return;
        if (const auto* entry = table.find(key)) entry->value->copy = true;
    };
    for (const Node* edge : reactions) {
        const Node* first = edge->first_node();
        for (const char* end : {"source", "target"}) {
            const char* id = getAttribute(end, edge);
            // Only ends that the top graph cannot resolve mark a member, so a node defined both
            // nested and at the top is not copied.
            if (id && !network.nodeById(id)) mark(byId, id);
        }
        for (const char* key : {"_REACTANT_E1", "_REACTANT_E2", "output reactant"}) {
            const char* label = getAtt(key, first);
            if (label && !network.nodeByLabel(label)) mark(byLabel, label);
        }
    }

    for (std::size_t i = 0; i < members.size(); ++i) {
        Member& member = members[i];
        if (!member.copy) continue;
        const Node* element = member.element;
        bool node = hasName(element, "node");
        if (node) nameNode(text, element, naming, memberEdits[i], memberReports[i]);
        std::size_t begin = text.offsetOf(startOf(element));
        std::string copy = splice(text.original, begin, begin + spanOf(text, element).size(), memberEdits[i]);

        std::size_t topAt = text.offsetOf(startOf(member.top));
        // after is just past the top element, so the copy lands right behind it; copies at one
        // offset keep the order of the members.
        std::size_t after = scanElement(text.original, topAt).end;
        // The copy keeps its own indentation, so its lines stay aligned.
        edits.push_back(Edit{after, "\n" + std::string(indentationOf(text.original, begin)), copy, begin, memberEdits[i]});
        ++report.elementsCopied;
        std::string place = hasName(member.top, "graph")
                                ? "inside " + describeElement(member.top) + ", a graph nested in the top graph"
                                : "inside a group (the graph nested in " + describeElement(member.top) + ")";
        report.warn(startOf(element), describeElement(element) + ": " + (node ? "defined only " : "") + place +
                                          ", where the converter does not look" +
                                          (node ? ", and a reaction names it" : "") +
                                          ": copied into the top graph after it");
        // A member that is not copied leaves no findings or counts in the report.
        merge(report, memberReports[i]);
    }
}

}  // namespace quorvel
