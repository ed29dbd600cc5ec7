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

CompiledTemplate::CompiledTemplate(std::string_view text, const SubstitutionList& list) : uses_(list.size()) {
    for (const Substitution& entry : list) placeholders_.push_back(entry.placeholder);
    scan(
        text, list,
        [&](const char* run, std::size_t length) {
            if (length) pieces_.push_back(Piece{run, length});
            textBytes_ += length;
        },
        [&](const Substitution& entry) {
            std::size_t index = static_cast<std::size_t>(&entry - list.begin());
            pieces_.push_back(Piece{nullptr, index});
            ++uses_[index];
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

namespace {

// A reaction's text is some eighty pieces of a few bytes each: moves of a
// fixed size, which the compiler makes inline, cost less than a call to
// copy each. Every move stays within the piece.
inline void copyPiece(char* out, const char* from, std::size_t length) {
    if (length >= 16) {
        if (length > 32) {
            std::memcpy(out, from, length);
            return;
        }
        std::memcpy(out, from, 16);
        std::memcpy(out + length - 16, from + length - 16, 16);
    } else if (length >= 8) {
        std::memcpy(out, from, 8);
        std::memcpy(out + length - 8, from + length - 8, 8);
    } else if (length >= 4) {
        std::memcpy(out, from, 4);
        std::memcpy(out + length - 4, from + length - 4, 4);
    } else if (length) {
        out[0] = from[0];
        out[length / 2] = from[length / 2];
        out[length - 1] = from[length - 1];
    }
}

}  // namespace

void CompiledTemplate::append(std::string& into, const std::string_view* replacements) const {
    // Sized once and copied in place: appending the pieces one by one cost
    // more than copying them.
    std::size_t at = into.size();
    into.resize(at + size(replacements));
    char* out = &into[0] + at;
    for (const Piece& piece : pieces_) {
        const char* from = piece.text;
        std::size_t length = piece.length;
        if (!from) {
            from = replacements[piece.length].data();
            length = replacements[piece.length].size();
        }
        copyPiece(out, from, length);
        out += length;
    }
}

std::size_t CompiledTemplate::size(const std::string_view* replacements) const {
    std::size_t total = textBytes_;
    for (std::size_t i = 0; i < uses_.size(); ++i) total += uses_[i] * replacements[i].size();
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
