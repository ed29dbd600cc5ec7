/*
 * Ranks candidate names by case-insensitive edit distance to an unknown name and formats up to
 * three of the nearest as a suggestion suffix.
 */
#include "network/name_suggestions.h"

#include <algorithm>
#include <utility>

#include "base/printable.h"

namespace quorvel {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Edits between two names, letters compared without case, so that "mek" finds "MEK".
std::size_t distance(std::string_view a, std::string_view b) {
    // Levenshtein distance in one row: `diagonal` saves the previous row's value before it is
    // overwritten.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string didYouMean(std::string_view name, const std::vector<std::string>& candidates) {
    // At least two edits are allowed, more for long names: a 9-letter name allows 3, a 4-letter
    // name 2.
    std::size_t limit = std::max<std::size_t>(2, name.size() / 3);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const std::string& candidate : candidates) {
        std::size_t d = distance(name, candidate);
        if (d <= limit) near.emplace_back(d, candidate);
    }
    std::sort(near.begin(), near.end());
    // Pairs sort by distance and then by text, so unique drops candidates listed twice.
    near.erase(std::unique(near.begin(), near.end()), near.end());
    if (near.empty()) return "";
    std::string text = "; did you mean ";
    for (std::size_t i = 0; i < near.size() && i < 3; ++i)
        text += (i ? ", \"" : "\"") + printable(near[i].second) + "\"";
    return text + "?";
}

}  // namespace quorvel
