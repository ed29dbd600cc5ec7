#include "convert/model_body.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace quorvel {
namespace {

constexpr std::size_t firstChunk = 64 * 1024;
constexpr std::size_t largestChunk = 16 * 1024 * 1024;
// A batch of reactions' text: large enough that the output is written in
// few pieces, small enough to stay in cache until it is.
constexpr std::size_t batchBytes = 128 * 1024;
constexpr std::size_t prefetchAhead = 8;

}  // namespace

std::size_t ChunkBuffer::size() const {
    std::size_t n = 0;
    forEachChunk([&](const char*, std::size_t used) { n += used; });
    return n;
}

char* ModelBody::room(PageRegion& region, std::size_t used, std::size_t bytes) {
    if (used + bytes > region.capacity()) region.grow(std::max(used + bytes, std::max<std::size_t>(4096, region.capacity() * 2)));
    return region.data() + used;
}

void ModelBody::record(const CompiledTemplate& compiled, const char* const* texts) {
    new (room(records_, recordCount_ * sizeof(Record), sizeof(Record))) Record{buffer_.size(), &compiled, textCount_};
    ++recordCount_;
    std::size_t count = compiled.placeholders().size();
    char* at = room(texts_, textCount_ * sizeof(const char*), count * sizeof(const char*));
    std::memcpy(at, texts, count * sizeof(const char*));
    textCount_ += count;
}

std::size_t ModelBody::render(std::size_t first, std::size_t offset, std::string& text,
                              std::vector<std::string_view>& replacements) const {
    text.clear();
    if (text.capacity() < batchBytes) text.reserve(batchBytes);
    const char* const* texts = reinterpret_cast<const char* const*>(texts_.data());
    std::size_t next = first;
    for (; next < recordCount_ && records()[next].streamBefore == offset; ++next) {
        // The texts lie wherever the reaction loop found them (a reactant's
        // levels anywhere in the document): asked for a few records ahead,
        // their waits overlap.
        if (next + prefetchAhead < recordCount_) {
            const Record& later = records()[next + prefetchAhead];
            for (std::size_t i = 0; i < later.compiled->placeholders().size(); ++i)
                __builtin_prefetch(texts[later.texts + i]);
        }
        const Record& record = records()[next];
        replacements.clear();
        for (std::size_t i = 0; i < record.compiled->placeholders().size(); ++i)
            replacements.emplace_back(texts[record.texts + i]);
        // The batch is written before it would have to grow.
        if (next > first && text.size() + record.compiled->size(replacements.data()) > text.capacity()) break;
        record.compiled->append(text, replacements.data());
    }
    return next;
}

void ChunkBuffer::grow() {
    std::size_t capacity = firstChunk;
    if (!chunks_.empty()) {
        chunks_.back().used = static_cast<std::size_t>(pptr() - pbase());
        capacity = std::min(chunks_.back().bytes.capacity() * 2, largestChunk);
    }
    chunks_.reserve(chunks_.size() + 1);
    PageRegion bytes(capacity);
    char* begin = bytes.data();
    // A mapped chunk is rounded up to whole huge pages; all of it is used.
    char* end = begin + bytes.capacity();
    chunks_.push_back(Chunk{std::move(bytes), 0});
    setp(begin, end);
}

ChunkBuffer::int_type ChunkBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (pptr() == epptr()) grow();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize ChunkBuffer::xsputn(const char* s, std::streamsize n) {
    std::streamsize done = 0;
    while (done < n) {
        if (pptr() == epptr()) grow();
        std::streamsize room = epptr() - pptr();
        std::streamsize take = std::min(room, n - done);
        std::memcpy(pptr(), s + done, static_cast<std::size_t>(take));
        pbump(static_cast<int>(take));
        done += take;
    }
    return done;
}

}  // namespace quorvel
