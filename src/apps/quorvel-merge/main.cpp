// quorvel-merge: joins the partial files of a job's shards into the
// answers the same job gives on one machine.
#include <csignal>
#include <ostream>

#include "apps/quorvel-merge/run.h"
#include "base/fd_output.h"
#include "base/temporary_paths.h"

namespace {

// Ends the process as the signal does, without the half-written CSV or
// plot that the run would have removed on its own way out.
extern "C" void onSignal(int signal) {
    quorvel::removeTemporaryPaths();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        if (std::signal(signal, onSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    quorvel::FdOutputBuffer stdoutBuffer(1);
    quorvel::FdOutputBuffer stderrBuffer(2, 64 * 1024, &stdoutBuffer);
    std::ostream out(&stdoutBuffer);
    std::ostream err(&stderrBuffer);
    return quorvel::runMerge(argc, argv, out, err);
}
