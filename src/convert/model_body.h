// The in-memory text of the instantiated reactions. It grows in chunks, so
// appending never copies what is already there and the writer can hand the
// chunks to the output as they are; the large ones lie on huge pages.
#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <vector>

#include "base/page_region.h"

namespace quorvel {

class ChunkBuffer : public std::streambuf {
public:
    ChunkBuffer() = default;
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;

    // Calls `visit(data, size)` for each chunk in order.
    template <typename Visit>
    void forEachChunk(Visit visit) const {
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            std::size_t used = i + 1 == chunks_.size() ? static_cast<std::size_t>(pptr() - pbase())
                                                       : chunks_[i].used;
            if (used) visit(chunks_[i].bytes.data(), used);
        }
    }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    struct Chunk {
        PageRegion bytes;
        std::size_t used;
    };
    void grow();

    std::vector<Chunk> chunks_;
};

// The model body: an output stream whose text the model writer reads.
class ModelBody : public std::ostream {
public:
    ModelBody() : std::ostream(nullptr) { rdbuf(&buffer_); }

    template <typename Visit>
    void forEachChunk(Visit visit) const {
        buffer_.forEachChunk(visit);
    }

private:
    ChunkBuffer buffer_;
};

}  // namespace quorvel
