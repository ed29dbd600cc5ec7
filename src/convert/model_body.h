// The instantiated reactions, as the writer will write them. The reaction
// loop checks and names everything first and leaves each reaction as a
// record: its template, cut once (CompiledTemplate), and where the texts of
// its placeholders already are (the registry's names, the document's
// values, the run's scale texts), a pointer each; the writer then makes the
// reactions' text straight into the output, a batch at a time, and no text
// of the body is held. Text written to the body as a stream (ChunkBuffer)
// goes in order with the records. The chunks grow, so appending never
// copies what is already there, and the large ones lie on huge pages.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "base/page_region.h"
#include "convert/substitution.h"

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

    // The bytes written so far.
    std::size_t size() const;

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

// The model body: an output stream, and the reactions' records, whose text
// the model writer reads.
class ModelBody : public std::ostream {
public:
    ModelBody() : std::ostream(nullptr) { rdbuf(&buffer_); }

    // A reaction: `compiled` filled with `texts`, one zero-terminated text
    // per placeholder in the order it was cut for. The template and every
    // text must outlive the body and stay as they are: only the pointers
    // are kept.
    void record(const CompiledTemplate& compiled, const char* const* texts);

    // Calls `visit(data, size)` for each piece of the text in order: the
    // stream's chunks and the records' text, many records to a piece.
    template <typename Visit>
    void forEachChunk(Visit visit) const {
        std::size_t written = 0;  // of the stream's bytes
        std::size_t next = 0;
        std::string text;
        std::vector<std::string_view> list;
        auto recordsAt = [&](std::size_t offset) {
            while (next < recordCount_ && records()[next].streamBefore == offset) {
                next = render(next, offset, text, list);
                visit(text.data(), text.size());
            }
        };
        recordsAt(0);
        buffer_.forEachChunk([&](const char* data, std::size_t size) {
            for (std::size_t done = 0; done < size;) {
                std::size_t take = size - done;
                if (next < recordCount_) take = std::min(take, records()[next].streamBefore - written);
                if (take) visit(data + done, take);
                done += take;
                written += take;
                recordsAt(written);
            }
        });
        recordsAt(written);
    }

private:
    struct Record {
        std::size_t streamBefore;  // the stream's bytes written before it
        const CompiledTemplate* compiled;
        std::size_t texts;  // into texts_: the first of its placeholders' texts
    };
    // Makes the text of the records from `first` on that follow `offset`
    // bytes of the stream, as many as fill a batch (at least one), in
    // `text`; returns the record after them.
    std::size_t render(std::size_t first, std::size_t offset, std::string& text,
                       std::vector<std::string_view>& replacements) const;
    const Record* records() const { return reinterpret_cast<const Record*>(records_.data()); }
    // Room for `bytes` more at `used` in `region`, which grows (on huge
    // pages when large, moved by the kernel, not copied) by doubling.
    static char* room(PageRegion& region, std::size_t used, std::size_t bytes);

    ChunkBuffer buffer_;
    PageRegion records_;  // of Record
    std::size_t recordCount_ = 0;
    PageRegion texts_;  // of const char*
    std::size_t textCount_ = 0;
};

}  // namespace quorvel
