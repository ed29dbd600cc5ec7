#include "convert/model_body.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace quorvel {
namespace {

constexpr std::size_t firstChunk = 64 * 1024;
constexpr std::size_t largestChunk = 16 * 1024 * 1024;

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

void ModelBody::record(const CompiledTemplate& compiled, const SubstitutionList& list) {
    new (room(records_, recordCount_ * sizeof(Record), sizeof(Record))) Record{buffer_.size(), &compiled, textBytes_};
    ++recordCount_;
    for (const Substitution& entry : list) {
        const auto length = static_cast<std::uint32_t>(entry.replacement.size());
        char* at = room(texts_, textBytes_, sizeof length + length);
        std::memcpy(at, &length, sizeof length);
        std::memcpy(at + sizeof length, entry.replacement.data(), length);
        textBytes_ += sizeof length + length;
    }
}

void ModelBody::render(const Record& record, std::string& text, std::vector<std::string_view>& replacements) const {
    replacements.clear();
    const char* at = texts_.data() + record.texts;
    for (std::size_t i = 0; i < record.compiled->placeholders().size(); ++i) {
        std::uint32_t length;
        std::memcpy(&length, at, sizeof length);
        at += sizeof length;
        replacements.emplace_back(at, length);
        at += length;
    }
    text.clear();
    record.compiled->append(text, replacements.data());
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
