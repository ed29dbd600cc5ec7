/*
 * Walks each top-level graph and its direct node and edge children, checking the keys of each
 * element's entries against the keys the converter reads for that kind of holder. A known key
 * without a value, or given again after one with a value, gets a warning. An unknown key gets a
 * warning when it is known on another holder or lies near a known key, and is otherwise passed
 * over.
 */
#include "check/entry_keys.h"

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "base/printable.h"
#include "check/known_keys.h"
#include "network/element_description.h"
#include "network/entries.h"
#include "network/keys.h"
#include "network/network.h"

namespace quorvel::check {
namespace {

// What the converter uses when a graph lacks the setting.
std::string defaultOf(std::string_view key) {
    // Only the two graph settings have defaults; any other key gives an empty suffix for the note.
    float value = key == graphKeys[0] ? defaultSecondsPerPoint : key == graphKeys[1] ? defaultTimeScaleFactor : 0;
    if (value == 0) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return std::string(" without it the converter uses ") + text;
}

void checkHolder(const Node* element, Holder holder, Findings& findings) {
    // Most elements have nothing to report: describe them only when needed.
    std::string whoText;
    // Describes the element at most once, on its first finding.
    auto who = [&]() -> const std::string& {
        if (whoText.empty()) whoText = describeElement(element);
        return whoText;
    };
    std::map<std::string_view, const Entry*> firstWithValue;
    std::vector<Entry> entries = entriesOf(element->first_node());
    for (const Entry& e : entries) {
        std::string_view key = e.name->value();
        auto quotedKey = [&] { return "\"" + printable(key) + "\""; };
        const char* at = e.name->value();
        if (isKnownKey(holder, key)) {
            if (!e.value) {
                findings.warning(at, element,
                                 who() + ": the entry " + quotedKey() + " has no value, so the converter passes it over");
                continue;
            }
            // Keeps the first entry with a value; a later one's warning notes where that first one
            // sits. Entries without a value never enter the map.
            auto [it, isNew] = firstWithValue.emplace(key, &e);
            if (!isNew)
                findings.warning(at, element, who() + ": a second entry " + quotedKey() + ", which the converter never reads")
                    .note(it->second->name->value(), "the first one counts");
            continue;
        }
        // The editor names its edges too; that name is no slip.
        if (holder == Holder::Edge && key == "canonicalName") continue;
        // A key read on another holder is reported once, for the first such holder; clearing key
        // then skips the near-match search.
        for (Holder other : {Holder::Graph, Holder::Node, Holder::Edge}) {
            if (other == holder || !isKnownKey(other, key)) continue;
            findings.warning(at, element,
                             who() + ": the converter reads " + quotedKey() + " only on " + holderName(other) +
                                 "; here it is never read");
            key = {};
            break;
        }
        if (key.empty()) continue;
        // Keys that are neither known elsewhere nor near a known key are not reported.
        if (const char* near = nearestKey(holder, key))
            findings.warning(at, element, who() + ": the converter never reads the key " + quotedKey())
                .note(at, std::string("did you mean \"") + near + "\"?" + defaultOf(near));
    }
}

}  // namespace

void checkEntryKeys(const Node* firstTop, Findings& findings) {
    for (const Node* top = firstTop; top; top = top->next_sibling()) {
        if (!isElement(top) || !hasName(top, "graph")) continue;
        checkHolder(top, Holder::Graph, findings);
        for (const Node* child = top->first_node(); child; child = child->next_sibling()) {
            if (!isElement(child)) continue;
            if (hasName(child, "node")) checkHolder(child, Holder::Node, findings);
            else if (hasName(child, "edge")) checkHolder(child, Holder::Edge, findings);
        }
    }
}

}  // namespace quorvel::check
