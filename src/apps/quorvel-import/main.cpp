// quorvel-import: brings a network saved by the editor's 3.x series into
// the dialect the converter reads (standard output), listing every change
// on standard error.
#include <optional>
#include <csignal>
#include <ostream>

#include "apps/quorvel-import/run.h"
#include "base/fd_output.h"

int main(int argc, char** argv) {
    // A file size limit then fails the write (EFBIG), which the run reports
    // and takes back, instead of killing it mid-file.
    std::signal(SIGXFSZ, SIG_IGN);
    quorvel::FdOutputBuffer stdoutBuffer(1);
    // Standard output is flushed before anything goes to standard error, so
    // that both keep their order when they share a file.
    quorvel::FdOutputBuffer stderrBuffer(2, 64 * 1024, &stdoutBuffer);
    std::ostream out(&stdoutBuffer);
    std::ostream err(&stderrBuffer);
    std::optional<quorvel::Import> state;
    return quorvel::runImport(argc, argv, out, err, state);
}
