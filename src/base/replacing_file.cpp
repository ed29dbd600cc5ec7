#include "base/replacing_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/failure.h"
#include "base/temporary_paths.h"

namespace quorvel {
namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1);
}

// The file a chain of symbolic links ends at, existing or not; at most as
// many links as the system itself follows.
std::string followLinks(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return path;
        link.resize(static_cast<std::size_t>(n));
        path = link[0] == '/' ? link : folderOf(path) + link;
    }
    return path;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& path) : path_(path), target_(followLinks(path)), stream_(nullptr) {
    struct stat info;
    const bool exists = ::stat(target_.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) fail(errno);
    } else {
        // Hidden beside the target, on its file system, so that the rename
        // is one step; the pid and a count keep two writers apart.
        static std::atomic<unsigned> count{0};
        const std::size_t slash = target_.rfind('/');
        const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
        for (int attempt = 0; fd_ < 0; ++attempt) {
            temporary_ = folderOf(target_) + "." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
                         std::to_string(count++);
            fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && (errno != EEXIST || attempt > 100)) {
                const int error = errno;
                temporary_.clear();
                fail(error);
            }
        }
        slot_ = registerTemporaryPath(temporary_.c_str());
        // The replacement keeps the permissions of the file it replaces.
        if (exists) ::fchmod(fd_, info.st_mode & 07777);
    }
    buffer_ = std::make_unique<FdOutputBuffer>(fd_, 1 << 16);
    stream_.rdbuf(buffer_.get());
}

ReplacingFile::~ReplacingFile() {
    // Not committed: nothing more goes out, and a device keeps what it got.
    if (fd_ >= 0) {
        if (buffer_) buffer_->discard();
        ::close(fd_);
    }
    removeTemporary();
}

void ReplacingFile::removeTemporary() {
    if (temporary_.empty()) return;
    ::unlink(temporary_.c_str());
    releaseTemporaryPath(slot_);
    slot_ = -1;
    temporary_.clear();
}

void ReplacingFile::commit() {
    stream_.flush();
    if (!stream_) fail(buffer_->error() ? buffer_->error() : EIO);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    if (temporary_.empty()) return;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
    releaseTemporaryPath(slot_);
    slot_ = -1;
    temporary_.clear();
}

void ReplacingFile::fail(int error) {
    removeTemporary();
    throw Failure(FailureCause::Output, "cannot write " + path_ + ": " + std::strerror(error), nullptr, error);
}

}  // namespace quorvel
