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

    // What a failed run leaves behind on the descriptor after discard().
    enum class Leftover {
        Untouched,   // no byte of this run reached it
        Restored,    // a regular file, cut back to where this run began writing
        Incomplete,  // some bytes went out and cannot be taken back
    };

    // Drops what is still buffered and writes nothing more. On a regular
    // file, takes back what this buffer wrote, so that a failed run leaves
    // no half-written result; elsewhere (a pipe, a device) that cannot be
    // done, and the result says so.
    Leftover discard();

    // Bytes written to the descriptor so far.
    unsigned long long written() const { return written_; }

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
    unsigned long long written_ = 0;
    bool discarded_ = false;
    // Where this buffer began writing, when the descriptor is a regular
    // file that it can cut back to that length.
    bool regular_ = false;
    bool append_ = false;
    long long start_ = 0;
    long long sizeAtStart_ = 0;
};

}  // namespace quorvel
