// A text loaded and parsed as the importer does, with the copy of its
// bytes that offsets refer to.
#pragma once

#include <memory>
#include <string>

#include "base/source.h"
#include "import/loaded_text.h"
#include "xml/parse.h"
#include "xml/xml.h"

namespace quorvel::test {

class LoadedDocument {
public:
    explicit LoadedDocument(const std::string& text) : original_(text) {
        source_.assign(text.data(), text.size());
        document_ = parse(source_);
    }

    LoadedText text() const { return LoadedText{source_.data(), original_}; }
    const std::string& original() const { return original_; }

    // The first element named `name`, depth first in document order.
    const Node* find(const char* name) const { return find(document_->first_node(), name); }

private:
    static const Node* find(const Node* from, const char* name) {
        for (const Node* node = from; node; node = node->next_sibling()) {
            if (!isElement(node)) continue;
            if (hasName(node, name)) return node;
            if (const Node* inner = find(node->first_node(), name)) return inner;
        }
        return nullptr;
    }

    std::string original_;
    Source source_;
    std::unique_ptr<Document> document_;
};

}  // namespace quorvel::test
