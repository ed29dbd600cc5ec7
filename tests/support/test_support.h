// Test helpers: a small XML text parsed the way the program parses its
// input, names for table rows, and a fixture that owns a model's registries.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/model.h"
#include "xml/xml.h"

namespace quorvel::test {

// Owns the text and the document parsed in place over it (flags 0), so
// every value the lookups return stays valid as long as this object.
class ParsedDocument {
public:
    explicit ParsedDocument(const std::string& text) : buffer_(text.begin(), text.end()) {
        buffer_.push_back('\0');
        document_.parse<0>(buffer_.data());
    }
    ParsedDocument(const ParsedDocument&) = delete;
    ParsedDocument& operator=(const ParsedDocument&) = delete;

    const Node* first() const { return document_.first_node(); }

    // The first top-level element's first child: what the lookups take.
    const Node* firstChild() const { return first()->first_node(); }

    bool owns(const char* text) const {
        return text >= buffer_.data() && text < buffer_.data() + buffer_.size();
    }

private:
    std::vector<char> buffer_;
    Document document_;
};

// Absent and present texts compare and print distinctly.
inline std::optional<std::string> text(const char* value) {
    if (!value) return std::nullopt;
    return std::string(value);
}

// A test name for a table row, from its description: "first match wins"
// gives firstMatchWins. Rows need distinct descriptions.
template <typename Row>
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    bool upper = false;
    for (char c : std::string(info.param.what)) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum) {
            upper = !name.empty();
            continue;
        }
        name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return name;
}

// A model of the test's own, with its registries under their usual names.
class ModelTest : public ::testing::Test {
protected:
    Model model_;
    ReactantTable& reactants = model_.reactants;
    std::vector<std::string>& processNames = model_.processNames;
    TextTable<bool>& increasedReactants = model_.increasedReactants;
};

}  // namespace quorvel::test
