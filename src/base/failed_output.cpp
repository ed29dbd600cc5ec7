/*
 * Turns a failed write to standard output into words. outputError and outputFailure read the errno
 * that an FdOutputBuffer kept, and withdrawOutput asks that buffer to discard what it can and then
 * names what is left. A stream over any other buffer gives no errno and an empty clause.
 */
#include "base/failed_output.h"

#include <cstring>

#include "base/fd_output.h"

namespace quorvel {

int outputError(const std::ostream& out) {
    const auto* buffer = dynamic_cast<const FdOutputBuffer*>(out.rdbuf());
    return buffer ? buffer->error() : 0;
}

Failure outputFailure(const std::ostream& out, const std::string& what) {
    std::string message = "cannot write " + what;
    const int error = outputError(out);
    if (error) message += std::string(": ") + std::strerror(error);
    return Failure(FailureCause::Output, message, nullptr, error);
}

std::string withdrawOutput(std::ostream& out, const std::string& noun) {
    auto* buffer = dynamic_cast<FdOutputBuffer*>(out.rdbuf());
    if (!buffer) return "";
    // Only the Incomplete clause uses this count: for example, 812 bytes sent to a pipe give ";
    // the 812 bytes already on standard output are an incomplete NOUN".
    const unsigned long long written = buffer->written();
    switch (buffer->discard()) {
    case FdOutputBuffer::Leftover::Untouched:
        return "; nothing was written to standard output";
    case FdOutputBuffer::Leftover::Restored:
        return "; the partial " + noun + " was removed, standard output is as it was before this run";
    case FdOutputBuffer::Leftover::Incomplete:
        break;
    }
    return "; the " + std::to_string(written) + " bytes already on standard output are an incomplete " + noun;
}

}  // namespace quorvel
