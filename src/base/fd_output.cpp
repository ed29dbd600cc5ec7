/*
 * Buffers output for one descriptor and keeps the errno of the first failed write. Stream writes
 * fill the buffer through xsputn and overflow, and drain hands the pending bytes to writeAll,
 * which loops over write() and counts them. For a regular file, the constructor records where
 * writing starts and how large the file was then, so that discard can truncate back to that start
 * when no old content was overwritten. After an error or a discard, no further byte reaches the
 * descriptor.
 */
#include "base/fd_output.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

FdOutputBuffer::FdOutputBuffer(int fd, std::size_t capacity, FdOutputBuffer* flushFirst)
    : fd_(fd), buffer_(new char[capacity]), capacity_(capacity), flushFirst_(flushFirst) {
    setp(buffer_.get(), buffer_.get() + capacity_);
    struct stat info;
    if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
        int flags = ::fcntl(fd_, F_GETFL);
        // An appending descriptor writes at the end whatever its offset.
        append_ = flags >= 0 && (flags & O_APPEND);
        // For example, a 500-byte file that is not appending, at offset 0, gives a start of 0 and
        // a size of 500, so discard reports Incomplete; in append mode the start is the size
        // itself.
        off_t at = append_ ? info.st_size : ::lseek(fd_, 0, SEEK_CUR);
        if (flags >= 0 && at >= 0) {
            regular_ = true;
            start_ = at;
            sizeAtStart_ = info.st_size;
        }
    }
}

FdOutputBuffer::~FdOutputBuffer() { drain(); }

FdOutputBuffer::Leftover FdOutputBuffer::discard() {
    setp(buffer_.get(), buffer_.get() + capacity_);
    discarded_ = true;
    // No byte reached the descriptor, so there is nothing to cut back, whatever the buffer held.
    if (written_ == 0) return Leftover::Untouched;
    // Bytes that overwrote the file's own content cannot be given back.
    if (!regular_ || sizeAtStart_ > start_) return Leftover::Incomplete;
    if (::ftruncate(fd_, static_cast<off_t>(start_)) != 0) return Leftover::Incomplete;
    // Another descriptor on the same open file (2>&1) goes on writing at
    // the offset: without this, after a hole of zero bytes.
    if (!append_) ::lseek(fd_, static_cast<off_t>(start_), SEEK_SET);
    written_ = 0;
    return Leftover::Restored;
}

bool FdOutputBuffer::writeAll(const char* data, std::size_t size) {
    if (error_ || discarded_) return false;
    // Emptying the other buffer first puts its earlier text ahead of these bytes.
    if (flushFirst_ && size) flushFirst_->drain();
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            // An interrupted call wrote nothing and is tried again; a short write only advances
            // the pointer and loops.
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        written_ += static_cast<unsigned long long>(n);
    }
    return true;
}

bool FdOutputBuffer::drain() {
    std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.get(), buffer_.get() + capacity_);
    return writeAll(buffer_.get(), pending) && !error_;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FdOutputBuffer::xsputn(const char* s, std::streamsize n) {
    std::size_t size = static_cast<std::size_t>(n);
    std::size_t room = static_cast<std::size_t>(epptr() - pptr());
    if (size <= room) {
        std::memcpy(pptr(), s, size);
        pbump(static_cast<int>(size));
        return n;
    }
    // Large pieces, such as chunks of the model body, go out directly.
    if (!drain()) return 0;
    // A piece at least as large as the whole buffer bypasses it; a smaller one now fits, because
    // drain emptied the buffer.
    if (size >= capacity_) return writeAll(s, size) ? n : 0;
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
    return n;
}

int FdOutputBuffer::sync() { return drain() ? 0 : -1; }

}  // namespace quorvel
