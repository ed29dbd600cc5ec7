#include "nesting_oracle.h"

#include <utility>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "base/failure.h"
#include "xml/nesting_guard.h"

namespace quorvel::fuzz {
namespace {

using Node = rapidxml::xml_node<char>;

// Deepest chain of element nodes, walked without recursion.
std::size_t elementDepth(const Node* document) {
    std::size_t deepest = 0;
    std::vector<std::pair<const Node*, std::size_t>> pending{{document, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > deepest) deepest = depth;
        for (const Node* child = node->first_node(); child; child = child->next_sibling())
            if (child->type() == rapidxml::node_element) pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

}  // namespace

std::string checkNestingScan(const std::string& text, std::size_t limit) {
    // Both work on what the program sees: the bytes up to the first zero.
    std::vector<char> scanned(text.c_str(), text.c_str() + text.size() + 1);
    bool rejected = false;
    std::size_t rejectedAt = 0;
    try {
        guardParse(scanned.data(), limit);
    } catch (const Failure& e) {
        rejected = true;
        rejectedAt = static_cast<std::size_t>(e.where() - scanned.data());
    }

    // The parser recurses once per level, so it runs only on a text the
    // program's own limit lets through (the conversion parsed it already).
    try {
        guardParse(scanned.data());
    } catch (const Failure&) {
        return {};
    }
    std::vector<char> parsed(scanned);
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(parsed.data());
    } catch (const rapidxml::parse_error& e) {
        // A rejection must not hide an earlier fault: the parser gets to
        // the rejected element before it fails.
        std::size_t failedAt = static_cast<std::size_t>(e.where<char>() - parsed.data());
        if (!rejected || failedAt >= rejectedAt) return {};
        return "the nesting scan with limit " + std::to_string(limit) + " rejected the element at byte " +
               std::to_string(rejectedAt) + ", after the parser's \"" + e.what() + "\" at byte " +
               std::to_string(failedAt);
    }
    std::size_t depth = elementDepth(&document);
    if (rejected == (depth > limit)) return {};
    return "the nesting scan with limit " + std::to_string(limit) + (rejected ? " rejected" : " accepted") +
           " a text that the parser reads with elements nested " + std::to_string(depth) + " deep";
}

}  // namespace quorvel::fuzz
