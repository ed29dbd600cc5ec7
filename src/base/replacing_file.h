// A named output file that is either written whole or left as it was: the
// bytes go to a temporary file beside the target, which replaces the
// target only when every byte is out. A target that is a symbolic link is
// written through to the file it names, and the link stays; a target that
// is not a regular file (a device, a FIFO) cannot be replaced and is
// written directly.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "base/fd_output.h"

namespace quorvel {

class ReplacingFile {
public:
    // Throws an Output failure when the temporary file cannot be made.
    explicit ReplacingFile(const std::string& path);
    // Without commit(), removes the temporary file: the target is untouched.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    std::ostream& stream() { return stream_; }
    // False once a write has failed, so that a long run can stop early.
    bool good() const { return stream_.good(); }

    // Puts the whole file in place of the target; throws an Output failure
    // naming the path and the cause when any write failed.
    void commit();

    const std::string& path() const { return path_; }

private:
    [[noreturn]] void fail(int error);
    void removeTemporary();

    std::string path_;       // as given, for messages
    std::string target_;     // the file that gets the bytes
    std::string temporary_;  // empty when the target is written directly
    int fd_ = -1;
    int slot_ = -1;          // the temporary file's place among those a signal removes
    std::unique_ptr<FdOutputBuffer> buffer_;
    std::ostream stream_;
};

}  // namespace quorvel
