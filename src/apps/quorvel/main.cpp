// quorvel: converts one XGMML signalling network into a network of timed
// automata (standard output) and its property queries (standard error).
#include <csignal>
#include <optional>
#include <ostream>

#include "apps/quorvel/run.h"
#include "base/fd_output.h"

int main(int argc, char** argv) {
    // A file size limit then fails the write (EFBIG), which the run reports
    // and cleans up after, instead of killing it mid-model.
    std::signal(SIGXFSZ, SIG_IGN);
    quorvel::FdOutputBuffer stdoutBuffer(1);
    // Standard output is flushed before anything goes to standard error, so
    // the model precedes the queries when both streams share a file.
    quorvel::FdOutputBuffer stderrBuffer(2, 64 * 1024, &stdoutBuffer);
    std::ostream out(&stdoutBuffer);
    std::ostream err(&stderrBuffer);

    // The one place that skips tearing down a run: the process ends right
    // after it, and releasing the input, its document and the model would
    // walk hundreds of megabytes of small blocks that the system takes back
    // at once anyway. A static keeps it reachable, so no leak is reported.
    static auto* state = new std::optional<quorvel::Conversion>;
    return quorvel::run(argc, argv, out, err, *state);
}
