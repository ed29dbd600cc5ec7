// Changes applied to a loaded network: in memory, so that a conversion
// of the document sees the changed values, and as bytes, the input's own
// bytes with only the changed values different (a fitted network, a
// saved edit).
#pragma once

#include <string>
#include <vector>

#include "import/loaded_text.h"
#include "network/value_change.h"
#include "network/value_target.h"
#include "xml/xml.h"

namespace quorvel {

// One value as changed: where its text stood in the parsed buffer (null
// for a graph setting no graph set, added to `graph`) and its new text.
struct ChangedValue {
    ValueName name;
    Attribute* value = nullptr;        // the entry's value attribute, as changed
    const char* original = nullptr;    // its text in the parsed buffer before any change
    const Node* graph = nullptr;       // for an added setting: the graph it was added to
    std::string text;
};

// The values one document had changed, in the order first changed.
class NetworkEdit {
public:
    // Resolves each change against the document as changed so far (so
    // that `e14.k=0.1,e14.k*=2` gives 0.2) and sets its text: the entry's
    // value attribute then points to a copy in the document's own memory,
    // and a setting no graph sets gets an entry in the last graph. Throws
    // Failure (Content) from the name's resolution or the value's rules;
    // the document is then partly changed and is to be discarded.
    void apply(Document& document, const std::vector<ValueChange>& changes);

    const std::vector<ChangedValue>& values() const { return values_; }

    // The bytes as loaded with each changed value's text replaced (a
    // setting added as the graph's first entry); every other byte as it
    // was. `text` is the document's parsed buffer and its original bytes.
    std::string render(const LoadedText& text) const;

private:
    ChangedValue& entryFor(const ValueName& name, const ValueTarget& target);
    std::vector<ChangedValue> values_;
};

}  // namespace quorvel
