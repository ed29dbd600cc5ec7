// quorvel-verify: reads a model as quorvel writes it and answers its
// reachability queries exactly.
#include <atomic>
#include <csignal>
#include <ostream>

#include "apps/quorvel-verify/run.h"
#include "base/fd_output.h"
#include "base/memory_limit.h"
#include "base/temporary_paths.h"
#include "verify/stochastic/run_options.h"

namespace {

// A signal handler can reach only static storage: this one flag is the
// process's, shared with the runs through RunOptions::stop.
std::atomic<int> stopState{quorvel::stochastic::Idle};

// Ends the process as the signal does, without the half-written CSV or
// plot that the run would have removed on its own way out.
void endBy(int signal) {
    quorvel::removeTemporaryPaths();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void onInterrupt(int signal) {
    int running = quorvel::stochastic::Running;
    if (stopState.compare_exchange_strong(running, quorvel::stochastic::Stopping)) return;
    // No runs to stop (or a second Ctrl-C).
    endBy(signal);
}

extern "C" void onTermination(int signal) { endBy(signal); }

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, onInterrupt);
    // A signal the caller ignores (nohup) stays ignored.
    for (int signal : {SIGTERM, SIGHUP})
        if (std::signal(signal, onTermination) == SIG_IGN) std::signal(signal, SIG_IGN);
    // A file size limit then fails the write (EFBIG), which the run reports
    // and cleans up after, instead of killing it mid-file.
    std::signal(SIGXFSZ, SIG_IGN);
    // Memory that runs out is then a message and status 5, not the kernel's kill.
    quorvel::limitMemoryToAvailable();
    quorvel::FdOutputBuffer stdoutBuffer(1);
    // Answers come before a diagnostic that follows them when both streams
    // share a file.
    quorvel::FdOutputBuffer stderrBuffer(2, 64 * 1024, &stdoutBuffer);
    std::ostream out(&stdoutBuffer);
    std::ostream err(&stderrBuffer);
    return quorvel::runVerify(argc, argv, out, err, &stopState);
}
