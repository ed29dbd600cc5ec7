#include "convert/model_body.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorvel {
namespace {

constexpr std::size_t firstChunk = 64 * 1024;
constexpr std::size_t largestChunk = 16 * 1024 * 1024;

}  // namespace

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
