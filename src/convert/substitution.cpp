#include "convert/substitution.h"

#include <cstring>

#include "base/bytes.h"

namespace quorvel {
namespace {

// The entry that matches at `at`, or null. `end` is the text's terminator.
const Substitution* matchAt(const char* at, const char* end, const SubstitutionList& list) {
    std::size_t available = static_cast<std::size_t>(end - at);
    for (const Substitution& entry : list) {
        if (entry.placeholder.empty() || entry.placeholder[0] != *at) continue;
        std::size_t length = entry.placeholderLength;
        if (length > available) continue;
        // Every placeholder begins with '_': the second byte tells most apart.
        if (length > 1 && entry.placeholder[1] != at[1]) continue;
        if (std::memcmp(at, entry.placeholder.data(), length) != 0) continue;
        // The byte after the text is its terminating zero, a boundary.
        if (length < available && isAsciiAlnum(static_cast<unsigned char>(at[length]))) continue;
        return &entry;
    }
    return nullptr;
}

}  // namespace

void SubstitutionList::append(std::string_view placeholder, std::string_view replacement) {
    if (size_ == entries_.size()) entries_.emplace_back();
    Substitution& entry = entries_[size_++];
    entry.placeholder.assign(placeholder.data(), placeholder.size());
    entry.placeholderLength = placeholder.size();
    entry.replacement.assign(replacement.data(), replacement.size());
}

void substitutePlaceholders(const char* text, std::ostream& out, const SubstitutionList& list) {
    substitutePlaceholders(std::string_view(text), out, list);
}

namespace {

// The one scan: calls run(begin, length) for each stretch of text to copy
// and match(entry) for each placeholder found, in order.
template <typename Run, typename Match>
void scan(std::string_view text, const SubstitutionList& list, Run run, Match match) {
    // Only bytes that begin some placeholder can start a match; every run of
    // other bytes is copied in one piece.
    bool starts[256] = {};
    unsigned char onlyStart = 0;
    int distinctStarts = 0;
    for (const Substitution& entry : list) {
        if (entry.placeholder.empty()) continue;
        unsigned char c = static_cast<unsigned char>(entry.placeholder[0]);
        if (!starts[c]) {
            starts[c] = true;
            onlyStart = c;
            ++distinctStarts;
        }
    }

    const char* p = text.data();
    const char* end = p + text.size();
    const char* from = p;
    while (p < end) {
        const char* candidate;
        if (distinctStarts == 1) {
            candidate = static_cast<const char*>(std::memchr(p, onlyStart, static_cast<std::size_t>(end - p)));
            if (!candidate) break;
        } else if (distinctStarts == 0) {
            break;
        } else {
            candidate = p;
            while (candidate < end && !starts[static_cast<unsigned char>(*candidate)]) ++candidate;
            if (candidate == end) break;
        }
        if (const Substitution* entry = matchAt(candidate, end, list)) {
            run(from, static_cast<std::size_t>(candidate - from));
            match(*entry);
            p = from = candidate + entry->placeholderLength;
        } else {
            p = candidate + 1;
        }
    }
    run(from, static_cast<std::size_t>(end - from));
}

}  // namespace

void substitutePlaceholders(std::string_view text, std::ostream& out, const SubstitutionList& list) {
    // Straight to the stream's buffer: a stream write per piece costs more
    // than the piece, and a failure to grow the body (out of memory) must end
    // the run rather than be turned into a stream state nobody reads.
    std::streambuf* sink = out.rdbuf();
    if (!sink) {
        out.setstate(std::ios_base::badbit);
        return;
    }
    scan(
        text, list,
        [&](const char* run, std::size_t length) { sink->sputn(run, static_cast<std::streamsize>(length)); },
        [&](const Substitution& entry) {
            sink->sputn(entry.replacement.data(), static_cast<std::streamsize>(entry.replacement.size()));
        });
}

CompiledTemplate::CompiledTemplate(std::string_view text, const SubstitutionList& list) {
    for (const Substitution& entry : list) placeholders_.push_back(entry.placeholder);
    scan(
        text, list,
        [&](const char* run, std::size_t length) {
            if (length) pieces_.push_back(Piece{run, length});
        },
        [&](const Substitution& entry) {
            pieces_.push_back(Piece{nullptr, static_cast<std::size_t>(&entry - list.begin())});
        });
}

bool CompiledTemplate::fits(const SubstitutionList& list) const {
    if (list.size() != placeholders_.size()) return false;
    std::size_t i = 0;
    for (const Substitution& entry : list) {
        if (entry.placeholder != placeholders_[i++]) return false;
    }
    return true;
}

void CompiledTemplate::append(std::string& into, const std::string_view* replacements) const {
    // Sized once and copied in place: a reaction's text is a few dozen
    // short pieces, and appending them one by one cost more than copying.
    std::size_t total = size(replacements);
    std::size_t at = into.size();
    into.resize(at + total);
    char* out = &into[0] + at;
    for (const Piece& piece : pieces_) {
        const char* from = piece.text;
        std::size_t length = piece.length;
        if (!from) {
            from = replacements[piece.length].data();
            length = replacements[piece.length].size();
        }
        if (length) std::memcpy(out, from, length);
        out += length;
    }
}

std::size_t CompiledTemplate::size(const std::string_view* replacements) const {
    std::size_t total = 0;
    for (const Piece& piece : pieces_) total += piece.text ? piece.length : replacements[piece.length].size();
    return total;
}

void CompiledTemplate::write(std::ostream& out, const SubstitutionList& list) const {
    std::streambuf* sink = out.rdbuf();
    if (!sink) {
        out.setstate(std::ios_base::badbit);
        return;
    }
    const Substitution* entries = list.begin();
    for (const Piece& piece : pieces_) {
        if (piece.text) {
            sink->sputn(piece.text, static_cast<std::streamsize>(piece.length));
        } else {
            const std::string& replacement = entries[piece.length].replacement;
            sink->sputn(replacement.data(), static_cast<std::streamsize>(replacement.size()));
        }
    }
}

}  // namespace quorvel
