#include "base/load_file.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/failure.h"

namespace quorvel {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The message names no reason for a file that cannot be opened (as
// users of these programs have always seen it); the errno carries it.
[[noreturn]] void fail(const char* path, int error, const char* reason = nullptr) {
    std::string message = std::string("cannot open file ") + path;
    if (reason) message += std::string(": ") + reason;
    throw Failure(FailureCause::CannotOpen, message, nullptr, error);
}

[[noreturn]] void failRead(const char* path, int error) {
    throw Failure(FailureCause::CannotRead, std::string("cannot read file ") + path + ": " + std::strerror(error),
                  nullptr, error);
}

// Reads in pieces small enough to stay in cache, so that indexing the line
// feeds of a piece right after it arrives costs no pass over memory.
constexpr std::size_t pieceSize = 256 * 1024;

// Reads up to `size` bytes into file.data() + file.size, growing file.size
// as they arrive; fewer only at end of file.
void readInto(int fd, LoadedFile& file, std::size_t size, const char* path, LineIndex* lines) {
    std::size_t end = file.size + size;
    while (file.size < end) {
        std::size_t want = std::min(pieceSize, end - file.size);
        ssize_t n = ::read(fd, file.data() + file.size, want);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            failRead(path, errno);
        }
        file.size += static_cast<std::size_t>(n);
        if (lines) lines->extend(file.data(), file.size);
    }
}

}  // namespace

LoadedFile loadFile(const char* path, LineIndex* lines) {
    FileDescriptor fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) fail(path, errno);

    struct stat info;
    if (::fstat(fd.get(), &info) != 0) fail(path, errno);
    if (S_ISDIR(info.st_mode)) fail(path, EISDIR, "it is a directory");

    LoadedFile file;
    if (S_ISREG(info.st_mode)) {
        std::size_t size = static_cast<std::size_t>(info.st_size);
        file.bytes = PageRegion(size + 1);
        readInto(fd.get(), file, size, path, lines);
    } else {
        // A stream grows its region in huge pages once it is large: the
        // mapping is moved, not copied.
        file.bytes = PageRegion(64 * 1024);
        for (;;) {
            std::size_t room = file.bytes.capacity() - 1 - file.size;
            std::size_t before = file.size;
            readInto(fd.get(), file, room, path, lines);
            if (file.size - before < room) break;
            file.bytes.grow(file.bytes.capacity() < hugePageSize ? 2 * file.bytes.capacity()
                                                                 : file.bytes.capacity() + hugePageSize);
        }
    }
    file.data()[file.size] = '\0';
    return file;
}

}  // namespace quorvel
