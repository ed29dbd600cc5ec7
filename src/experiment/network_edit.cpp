/*
 * Applies named value changes to a parsed network document and records each one, so the loaded
 * bytes can later be rewritten with only those values different. apply resolves each change,
 * computes its new text, and either repoints an existing value attribute at a copy in the
 * document's memory or appends a new setting entry to the graph. entryFor keeps one record per
 * changed attribute. render turns the records into splice edits on the original bytes: a
 * replacement between the quotes for an existing value, and a first-child insertion for an added
 * setting. render only sees what apply has recorded.
 */
#include "experiment/network_edit.h"

#include "base/failure.h"
#include "import/edits.h"
#include "import/markup_insertion.h"

namespace quorvel {
namespace {

// Builds an `att` element of type real with the given name and value, appends it as the graph's
// last child, and returns its value attribute so a later change of the same setting finds it. The
// text is copied into the document's memory with its terminating zero, and the value length given
// excludes that zero.
Attribute* addSetting(Document& document, Node* graph, const char* key, const std::string& text) {
    Node* entry = document.allocate_node(rapidxml::node_element, "att");
    entry->append_attribute(document.allocate_attribute("type", "real"));
    entry->append_attribute(document.allocate_attribute("name", key));
    Attribute* value = document.allocate_attribute("value", document.allocate_string(text.c_str(), text.size() + 1),
                                                   0, text.size());
    entry->append_attribute(value);
    graph->append_node(entry);
    return value;
}

}  // namespace

// An earlier record is reused only when both point at the same existing value attribute, so
// `k=0.1,k*=2` leaves one record whose original is the text before the first change. A change with
// no value attribute gets a fresh record carrying its graph; apply then stores the added attribute
// in it.
ChangedValue& NetworkEdit::entryFor(const ValueName& name, const ValueTarget& target) {
    for (ChangedValue& value : values_)
        if (target.value && value.value == target.value) return value;
    ChangedValue& value = values_.emplace_back();
    value.name = name;
    value.value = target.value;
    value.original = target.value ? target.value->value() : nullptr;
    if (!target.value) value.graph = target.element;
    return value;
}

void NetworkEdit::apply(Document& document, const std::vector<ValueChange>& changes) {
    for (const ValueChange& change : changes) {
        // Each change is resolved after the earlier ones were written into the document, which is
        // what lets a relative change build on an earlier one.
        ValueTarget target = findValue(change.name, document.first_node());
        checkEdgeValue(change, target);
        std::string text;
        try {
            text = changedText(change, target.value ? target.value->value() : nullptr);
        } catch (const Failure& e) {
            // A failure from the value's rules keeps its cause and message but is placed at the
            // entry when there is one, else at the element.
            throw Failure(e.cause(), e.what(), target.entry ? startOf(target.entry) : startOf(target.element));
        }
        ChangedValue& changed = entryFor(change.name, target);
        changed.text = text;
        if (target.value) {
            // The converter reads a value up to its first zero byte.
            target.value->value(document.allocate_string(text.c_str(), text.size() + 1), text.size());
        } else {
            changed.value = addSetting(document, const_cast<Node*>(target.element), entryKey(change.name.field), text);
        }
    }
}

std::string NetworkEdit::render(const LoadedText& text) const {
    std::vector<Edit> edits;
    for (const ChangedValue& value : values_) {
        if (value.graph) {
            std::string entry = "<att type=\"real\" name=\"" + std::string(entryKey(value.name.field)) +
                                "\" value=\"" + escapeAttributeValue(value.text) + "\"/>";
            edits.push_back(insertFirstChild(text, value.graph, entry));
            continue;
        }
        // The value starts right after its opening quote in both copies;
        // its closing quote is the next one of the same kind.
        std::size_t start = text.offsetOf(value.original);
        // A start of zero would leave no byte before it to read as the opening quote. An offset
        // past the original's end cannot lie in the loaded text.
        if (start == 0 || start > text.original.size())
            throw Failure(FailureCause::Internal, "a changed value lies outside the loaded text");
        char quote = text.original[start - 1];
        std::size_t close = text.original.find(quote, start);
        if (close == std::string_view::npos)
            throw Failure(FailureCause::Internal, "a changed value has no closing quote in the loaded text");
        edits.push_back(Edit{start, close - start, escapeAttributeValue(value.text)});
    }
    // All edits go through one splice over the whole original, so every offset computed above
    // refers to the unchanged bytes.
    return splice(text.original, 0, text.original.size(), edits);
}

}  // namespace quorvel
