// Placeholder substitution: copies a template text to a stream, writing each
// listed placeholder's replacement in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct Substitution {
    std::string placeholder;
    std::uint64_t placeholderLength = 0;
    std::string replacement;
};

// Entries in the order appended. Emptying keeps the entries' storage, so a
// list refilled for every reaction stops allocating once it has grown.
class SubstitutionList {
public:
    void clear() { size_ = 0; }
    void append(std::string_view placeholder, std::string_view replacement);

    std::size_t size() const { return size_; }
    const Substitution* begin() const { return entries_.data(); }
    const Substitution* end() const { return entries_.data() + size_; }

private:
    std::vector<Substitution> entries_;
    std::size_t size_ = 0;
};

// Writes `text` (up to its first zero byte) to `out`. At each position the
// entries are tried in list order; an entry matches where its placeholder
// stands and the byte after it is not an ASCII letter or digit. Replacements
// are written as they are, never scanned again.
void substitutePlaceholders(const char* text, std::ostream& out, const SubstitutionList& list);

// The same over a text whose length up to its first zero byte is known.
void substitutePlaceholders(std::string_view text, std::ostream& out, const SubstitutionList& list);

// Where the scan stops in a text depends only on the text and on the
// placeholders in their order, never on the replacements. A reaction
// template is written a hundred thousand times with lists that differ only
// in their replacements, so it is cut once into runs of text and
// placeholders, and each reaction only copies.
class CompiledTemplate {
public:
    // Cuts `text` as substitutePlaceholders would with `list`.
    CompiledTemplate(std::string_view text, const SubstitutionList& list);

    // Whether `list` has the placeholders it was cut for, in that order.
    bool fits(const SubstitutionList& list) const;

    // What substitutePlaceholders(text, out, list) writes, for a list that
    // fits.
    void write(std::ostream& out, const SubstitutionList& list) const;
    // The same, appended to `into`, with the replacements of the list's
    // entries in its order.
    void append(std::string& into, const std::string_view* replacements) const;
    // The bytes append() adds with `replacements`.
    std::size_t size(const std::string_view* replacements) const;

    const std::vector<std::string>& placeholders() const { return placeholders_; }

private:
    struct Piece {
        const char* text;    // a run of the template, or null for an entry
        std::size_t length;  // of the run, or the entry's index in the list
    };
    std::vector<Piece> pieces_;
    std::vector<std::string> placeholders_;
    std::size_t textBytes_ = 0;       // of the runs of the template
    std::vector<std::size_t> uses_;  // how often each entry stands in it
};

}  // namespace quorvel
