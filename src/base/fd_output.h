// An output stream buffer over a file descriptor that remembers why a
// write failed, so the run can say so instead of reporting success.
#pragma once

#include <cstddef>
#include <memory>
#include <streambuf>

namespace quorvel {

class FdOutputBuffer : public std::streambuf {
public:
    // `flushFirst`, when set, is flushed before this buffer writes anything,
    // so that text sent to two descriptors keeps its order.
    explicit FdOutputBuffer(int fd, std::size_t capacity = 1 << 20, FdOutputBuffer* flushFirst = nullptr);
    ~FdOutputBuffer() override;
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

    // The errno of the first failed write, or 0.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool drain();
    bool writeAll(const char* data, std::size_t size);

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    FdOutputBuffer* flushFirst_;
    int error_ = 0;
};

}  // namespace quorvel
