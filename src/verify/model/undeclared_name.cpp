#include "verify/model/undeclared_name.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "network/reactant_name.h"

namespace quorvel::verify {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edits (insert, delete, replace, swap two neighbours) from a to b, case
// ignored; stops counting past `limit`.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit) {
    const std::size_t n = a.size(), m = b.size();
    if ((n > m ? n - m : m - n) > limit) return limit + 1;
    std::vector<std::size_t> before(m + 1), previous(m + 1), current(m + 1);
    for (std::size_t j = 0; j <= m; ++j) previous[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        current[0] = i;
        std::size_t best = current[0];
        for (std::size_t j = 1; j <= m; ++j) {
            std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
                current[j] = std::min(current[j], before[j - 2] + 1);
            best = std::min(best, current[j]);
        }
        if (best > limit) return limit + 1;
        before.swap(previous);
        previous.swap(current);
    }
    return previous[m];
}

// How many edits still read as a slip of the same name: none for the
// shortest names (only their case may differ), where one edit already
// makes another plausible name.
std::size_t editsAllowed(std::size_t length) { return length <= 3 ? 0 : length <= 6 ? 1 : 2; }

bool nameByte(char c) { return isModelNameByte(c) || c == '_'; }

bool blankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// How the expression reads a label: its operators apart ("c - Fos").
std::string asRead(std::string_view label) {
    std::string read;
    for (std::size_t i = 0; i < label.size();) {
        std::size_t j = i;
        bool name = nameByte(label[i]);
        while (j < label.size() && nameByte(label[j]) == name) ++j;
        if (!read.empty()) read += ' ';
        read += label.substr(i, j - i);
        i = j;
    }
    return read;
}

struct LabelName {
    std::string_view label;  // as written around the name
    std::string name;        // the declared name the converter made of it
    const Symbol* symbol = nullptr;
};

// The longest stretch of `text` around the name, without white space and
// not cutting a name in two, whose bytes the converter's naming rule turns
// into a declared value's name.
LabelName labelAround(std::string_view text, std::size_t offset, std::size_t length, const Scope& scope) {
    LabelName found;
    // A label is short; the window keeps a long label text cheap.
    constexpr std::size_t reach = 64;
    std::size_t first = offset, last = offset + length;
    while (first > 0 && offset - first < reach && !blankByte(text[first - 1])) --first;
    while (last < text.size() && last - offset - length < reach && !blankByte(text[last])) ++last;
    std::string name;
    for (std::size_t b = first; b <= offset; ++b) {
        if (b > 0 && nameByte(text[b - 1]) && nameByte(text[b])) continue;
        for (std::size_t e = last; e >= offset + length && e > b; --e) {
            if (e < text.size() && nameByte(text[e - 1]) && nameByte(text[e])) continue;
            if (e - b <= found.label.size()) break;
            std::string_view label = text.substr(b, e - b);
            if (e - b == length) continue;  // the name alone
            modelName(label, name);
            const Symbol* s = scope.find(name);
            if (!s || s->builtin || (s->kind != Symbol::Kind::Variable && s->kind != Symbol::Kind::Constant))
                continue;
            found = LabelName{label, name, s};
        }
    }
    return found;
}

}  // namespace

std::string nearestName(const std::string& name, const Scope& scope) {
    const std::size_t limit = editsAllowed(name.size());
    std::string best;
    std::size_t bestDistance = limit + 1;
    scope.forEach([&](std::string_view candidate, const Symbol& symbol) {
        if (symbol.kind != Symbol::Kind::Variable && symbol.kind != Symbol::Kind::Constant) return;
        if (candidate == name) return;
        std::size_t d = editDistance(name, candidate, limit);
        if (d > limit) return;
        // Ties go to the first in byte order, so that the message does
        // not depend on the order of the scope's table.
        if (d < bestDistance || (d == bestDistance && candidate < best)) {
            bestDistance = d;
            best.assign(candidate);
        }
    });
    return best;
}

std::string undeclaredMessage(const std::string& name, const Scope& scope, std::string_view text, std::size_t offset) {
    std::string message = "\"" + name + "\" is not declared";
    LabelName label = labelAround(text, offset, name.size(), scope);
    if (label.symbol) {
        std::string label_(label.label);
        return message + ": " + label_ + " reads as " + asRead(label.label) + "; the " +
               (label.symbol->kind == Symbol::Kind::Constant ? "constant" : "variable") +
               " that quorvel made of the node label " + label_ + " is " + label.name;
    }
    std::string near = nearestName(name, scope);
    if (!near.empty()) message += " (did you mean " + near + "?)";
    return message;
}

}  // namespace quorvel::verify
