/*
 * Answers questions about the fixed key lists of each holder: whether a key is read there, the
 * holder's name in messages, and which known key an unknown one most likely misspells. nearestKey
 * folds both sides by dropping spaces, underscores and tabs and lowercasing ASCII letters, then
 * counts edits, with a swap of neighbours counted as one.
 */
#include "check/known_keys.h"

#include <algorithm>
#include <string>
#include <vector>

#include "network/keys.h"

namespace quorvel::check {
namespace {

struct KeyList {
    const char* const* first;
    const char* const* last;
    const char* const* begin() const { return first; }
    const char* const* end() const { return last; }
};

template <std::size_t N>
KeyList listOf(const char* const (&keys)[N]) {
    return KeyList{keys, keys + N};
}

// The final return covers a Holder value outside the three enumerators.
KeyList knownKeys(Holder holder) {
    switch (holder) {
    case Holder::Graph: return listOf(graphKeys);
    case Holder::Node: return listOf(nodeKeys);
    case Holder::Edge: return listOf(edgeKeys);
    }
    return listOf(graphKeys);
}

// Letter case and blanks do not tell keys apart for a reader, so they do
// not count as distance.
std::string folded(std::string_view key) {
    std::string text;
    for (char c : key) {
        if (c == ' ' || c == '_' || c == '\t') continue;
        text += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

// Edits (insert, delete, replace, swap two neighbours) from a to b.
std::size_t distance(const std::string& a, const std::string& b) {
    // d[i][j] holds the edits from the first i chars of a to the first j chars of b; row and
    // column zero are pure deletions or insertions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of neighbours costs 1: "ayn" to "any" is 1, where two substitutions would
            // cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

const char* holderName(Holder holder) {
    switch (holder) {
    case Holder::Graph: return "the graph";
    case Holder::Node: return "nodes";
    case Holder::Edge: return "edges";
    }
    return "";
}

bool isKnownKey(Holder holder, std::string_view key) {
    for (const char* known : knownKeys(holder))
        if (key == known) return true;
    return false;
}

const char* nearestKey(Holder holder, std::string_view key) {
    // Keys over 64 chars are never matched, which bounds the table.
    if (key.size() > 64) return nullptr;
    std::string wanted = folded(key);
    const char* best = nullptr;
    std::size_t bestDistance = 0;
    for (const char* k : knownKeys(holder)) {
        std::string known = folded(k);
        // Short keys are easily near any short word: only a different case
        // or spacing counts for them.
        std::size_t allowed = known.size() <= 2 ? 0 : known.size() <= 6 ? 1 : 2;
        std::size_t d = distance(wanted, known);
        // Strict < keeps the earlier key in the list on a tie.
        if (d <= allowed && (!best || d < bestDistance)) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace quorvel::check
