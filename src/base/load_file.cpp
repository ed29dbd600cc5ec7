#include "base/load_file.h"

#include <cerrno>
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

[[noreturn]] void fail(const char* path, const char* reason = nullptr) {
    std::string message = std::string("cannot open file ") + path;
    if (reason) message += std::string(": ") + reason;
    throw Failure(FailureKind::File, message);
}

[[noreturn]] void failRead(const char* path, int error) {
    throw Failure(FailureKind::File,
                     std::string("cannot read file ") + path + ": " + std::strerror(error));
}

char* allocate(std::size_t size) {
    char* p = static_cast<char*>(std::malloc(size));
    if (!p) throw std::bad_alloc();
    return p;
}

// Reads up to `size` bytes; fewer only at end of file.
std::size_t readFully(int fd, char* into, std::size_t size, const char* path) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, into + done, size - done);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            failRead(path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace

LoadedFile loadFile(const char* path) {
    FileDescriptor fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) fail(path);

    struct stat info;
    if (::fstat(fd.get(), &info) != 0) fail(path);
    if (S_ISDIR(info.st_mode)) fail(path, "it is a directory");

    LoadedFile file;
    if (S_ISREG(info.st_mode)) {
        std::size_t size = static_cast<std::size_t>(info.st_size);
        file.bytes.reset(allocate(size + 1));
        file.size = readFully(fd.get(), file.data(), size, path);
    } else {
        std::size_t capacity = 64 * 1024;
        file.bytes.reset(allocate(capacity));
        for (;;) {
            std::size_t n = readFully(fd.get(), file.data() + file.size, capacity - 1 - file.size, path);
            file.size += n;
            if (file.size < capacity - 1) break;
            char* grown = static_cast<char*>(std::realloc(file.data(), capacity * 2));
            if (!grown) throw std::bad_alloc();
            file.bytes.release();
            file.bytes.reset(grown);
            capacity *= 2;
        }
    }
    file.data()[file.size] = '\0';
    return file;
}

}  // namespace quorvel
