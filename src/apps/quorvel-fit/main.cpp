// quorvel-fit: the values of a network's parameters that explain measured
// time courses, and how well the data determine each.
#include <atomic>
#include <csignal>
#include <ostream>

#include "apps/quorvel-fit/run.h"
#include "base/fd_output.h"
#include "base/temporary_paths.h"
#include "verify/stochastic/run_options.h"

namespace {

// A signal handler can reach only static storage: this one flag is the
// process's, passed down to the fit.
std::atomic<int> stopState{quorvel::stochastic::Idle};

void endBy(int signal) {
    quorvel::removeTemporaryPaths();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void onInterrupt(int signal) {
    int running = quorvel::stochastic::Running;
    if (stopState.compare_exchange_strong(running, quorvel::stochastic::Stopping)) return;
    endBy(signal);
}

extern "C" void onTermination(int signal) { endBy(signal); }

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, onInterrupt);
    for (int signal : {SIGTERM, SIGHUP})
        if (std::signal(signal, onTermination) == SIG_IGN) std::signal(signal, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    quorvel::FdOutputBuffer stdoutBuffer(1);
    quorvel::FdOutputBuffer stderrBuffer(2, 64 * 1024, &stdoutBuffer);
    std::ostream out(&stdoutBuffer);
    std::ostream err(&stderrBuffer);
    return quorvel::runFit(argc, argv, out, err, &stopState);
}
