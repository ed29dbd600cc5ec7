#include "base/failed_output.h"

#include "base/fd_output.h"

namespace quorvel {

int outputError(const std::ostream& out) {
    const auto* buffer = dynamic_cast<const FdOutputBuffer*>(out.rdbuf());
    return buffer ? buffer->error() : 0;
}

std::string withdrawOutput(std::ostream& out, const std::string& noun) {
    auto* buffer = dynamic_cast<FdOutputBuffer*>(out.rdbuf());
    if (!buffer) return "";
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
