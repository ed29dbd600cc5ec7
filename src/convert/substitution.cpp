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

void substitutePlaceholders(std::string_view text, std::ostream& out, const SubstitutionList& list) {
    // Only bytes that begin some placeholder can start a match; every run of
    // other bytes is copied in one write.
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

    // Straight to the stream's buffer: a stream write per piece costs more
    // than the piece, and a failure to grow the body (out of memory) must end
    // the run rather than be turned into a stream state nobody reads.
    std::streambuf* sink = out.rdbuf();
    if (!sink) {
        out.setstate(std::ios_base::badbit);
        return;
    }
    const char* p = text.data();
    const char* end = p + text.size();
    const char* run = p;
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
            sink->sputn(run, candidate - run);
            sink->sputn(entry->replacement.data(), static_cast<std::streamsize>(entry->replacement.size()));
            p = run = candidate + entry->placeholderLength;
        } else {
            p = candidate + 1;
        }
    }
    sink->sputn(run, end - run);
}

}  // namespace quorvel
