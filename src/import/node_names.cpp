/*
 * Decides node by node which entry a "canonicalName" is copied from, and inserts that name as the
 * node's first child. `naming` carries state across all nodes: which nodes lacked the chosen
 * column, and whether any node had it at all. After every node is named, reportLackingColumn turns
 * that state into a single warning. The first non-empty text that nameSource rejects is
 * remembered, so a node left unnamed can be warned about with the entry that failed.
 */
#include "import/node_names.h"

#include <string>

#include "base/printable.h"
#include "import/id_list.h"
#include "import/markup_insertion.h"
#include "network/attribute_lookup.h"
#include "network/element_description.h"
#include "network/reactant_name.h"

namespace quorvel {

void nameNode(const LoadedText& text, const Node* node, NodeNaming& naming, std::vector<Edit>& edits,
              ImportReport& report) {
    const Node* first = node->first_node();
    // An existing name is never replaced. Only a single space without a "moleculeType" draws a
    // warning.
    if (const char* existing = getAtt("canonicalName", first)) {
        // The converter falls back to "moleculeType" for a single space.
        if (sameText(existing, " ") && !getAtt("moleculeType", first))
            report.warn(startOf(node), describeElement(node) +
                                           ": its \"canonicalName\" is a single space and it has no "
                                           "\"moleculeType\": the converter cannot name it");
        return;
    }

    const char* value = nullptr;
    const Node* from = nullptr;
    const char* origin = nullptr;
    std::vector<const char*> keys;
    // Preference order is the chosen column, then "name", then "shared name". The first usable
    // text wins.
    if (!naming.column.empty()) keys.push_back(naming.column.c_str());
    keys.push_back("name");
    keys.push_back("shared name");
    // A text the converter would not name a reactant from (a single space)
    // is passed over for the next.
    auto usable = [](const char* text) { return text && *text && nameSource(text, nullptr); };
    const char* unusable = nullptr;
    const char* unusableOrigin = nullptr;
    // Keeps only the first non-empty but unusable text and its key, for the warning further down.
    auto passOver = [&](const char* text, const char* origin) {
        if (text && *text && !unusable) unusable = text, unusableOrigin = origin;
    };
    for (const char* key : keys) {
        const char* candidate = getAtt(key, first);
        if (!usable(candidate)) passOver(candidate, key);
        if (usable(candidate)) {
            value = candidate;
            from = findAttElement(key, first);
            origin = key;
            break;
        }
    }
    if (!naming.column.empty()) {
        // Set as soon as the entry exists, even when its text was empty or unusable.
        if (findAttElement(naming.column.c_str(), first)) naming.columnSeen = true;
        // This is a pointer comparison. origin equals naming.column.c_str() only when the column's
        // own entry was taken, so a node named from any other key counts as lacking.
        if (origin != naming.column.c_str()) naming.lacking.push_back(node);
    }
    if (!value) {
        const char* label = getAttribute("label", node);
        if (!usable(label)) passOver(label, "label");
        if (usable(label)) {
            value = label;
            origin = "label";
        }
    }
    // Some text was present but unusable and nothing usable followed. If "moleculeType" exists,
    // the node is left silently; otherwise the warning names where the unusable text came from.
    if (!value && unusable) {
        if (getAtt("moleculeType", first)) return;  // the converter names it from that
        report.warn(startOf(node), describeElement(node) + ": its " +
                                       (std::string(unusableOrigin) == "label" ? std::string("label")
                                                                               : "\"" + printable(unusableOrigin) + "\" entry") +
                                       " is a single space, which the converter cannot name a reactant from: no "
                                       "\"canonicalName\" added; give the node a name (a \"name\" entry or a label) "
                                       "or choose a column with --name-from");
        return;
    }
    if (!value) {
        report.warn(startOf(node), describeElement(node) +
                                       ": no \"name\" or \"shared name\" entry and no label: no "
                                       "\"canonicalName\" added, and the converter cannot name it");
        return;
    }

    std::string att = "<att name=\"canonicalName\" value=\"" + escapeAttributeValue(value) + "\" type=\"string\"";
    // Entries written since the editor's 3.3 also carry their type this way.
    if (from && getAttribute("cy:type", from)) att += " cy:type=\"String\"";
    att += "/>";
    edits.push_back(insertFirstChild(text, node, att));
    ++report.namesAdded;
    report.note(startOf(node), describeElement(node) + ": \"canonicalName\" \"" + printable(value) +
                                   "\" added from its " +
                                   (from ? std::string("\"") + origin + "\" entry" : std::string("label")));
}

void reportLackingColumn(const NodeNaming& naming, ImportReport& report) {
    if (naming.lacking.empty()) return;
    // With 3 lacking nodes and column "gene", this reads "3 nodes have no "gene" value to name
    // them from (ids ...)".
    const std::size_t n = naming.lacking.size();
    const std::string column = "\"" + printable(naming.column) + "\"";
    std::string message = std::to_string(n) + (n == 1 ? " node has" : " nodes have") + " no " + column +
                          " value to name " + (n == 1 ? "it" : "them") + " from (" + (n == 1 ? "id " : "ids ") +
                          listIds(naming.lacking) + "): named from \"name\", \"shared name\" or the label instead";
    // Not one node has the entry: most likely the column is spelt otherwise.
    if (!naming.columnSeen) message += "; no node has a " + column + " entry: is it spelt as in the node table?";
    // Placed at the first lacking node in document order.
    report.warn(startOf(naming.lacking.front()), message);
}

}  // namespace quorvel
