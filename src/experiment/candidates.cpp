/*
 * Builds the suffix of an unknown-name message: the few names nearest by edit distance (ASCII case
 * ignored), or the first names in order when none is near enough.
 */
#include "experiment/candidates.h"

#include <algorithm>
#include <cctype>

namespace quorvel::experiment {
namespace {

// Edit distance kept in one row: row[j] holds the distance from a's first i bytes to b's first j,
// and diagonal keeps the previous row's row[j-1].
std::size_t distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string listed(const std::vector<std::string>& names, const char* last) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Only the separator before the final name is `last`, so three names read "A, B or C" with
        // " or ".
        if (i > 0) text += i + 1 == names.size() ? last : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace

std::string didYouMean(const std::string& name, const std::vector<std::string>& names) {
    if (names.empty()) return "";
    std::vector<std::string> near;
    // A name is near at a distance up to half the name's length plus one: for a 6-byte name,
    // distance 4 counts and 5 does not.
    std::size_t best = name.size() / 2 + 1;
    for (const std::string& candidate : names) {
        const std::size_t d = distance(name, candidate);
        // A strictly closer name empties the list; ties then fill it, and only the first three in
        // input order are kept.
        if (d < best) {
            best = d;
            near.clear();
        }
        if (d == best && near.size() < 3) near.push_back(candidate);
    }
    if (!near.empty()) return "; did you mean " + listed(near, " or ") + "?";
    std::vector<std::string> some(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(names.size(), 12)));
    std::string text = "; the names are " + listed(some, ", ");
    if (some.size() < names.size()) text += ", ...";
    return text;
}

}  // namespace quorvel::experiment
