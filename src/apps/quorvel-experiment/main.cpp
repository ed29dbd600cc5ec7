// quorvel-experiment: runs a network under conditions and writes tables
// and plots of what it does.
#include <atomic>
#include <csignal>
#include <ostream>

#include "apps/quorvel-experiment/run.h"
#include "base/fd_output.h"
#include "base/temporary_paths.h"
#include "verify/stochastic/run_options.h"

namespace {

// A signal handler can reach only static storage: this one flag is the
// process's, shared with the runs.
std::atomic<int> stopState{quorvel::stochastic::Idle};
// Set while the conditions run, so that a Ctrl-C between two of them
// stops the experiment too, and not only one condition's runs.
std::atomic<bool> experimentRunning{false};

void endBy(int signal) {
    quorvel::removeTemporaryPaths();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void onInterrupt(int signal) {
    int running = quorvel::stochastic::Running;
    if (stopState.compare_exchange_strong(running, quorvel::stochastic::Stopping)) return;
    if (running != quorvel::stochastic::Stopping && experimentRunning.load()) {
        stopState.store(quorvel::stochastic::Stopping);
        return;
    }
    // No runs to stop, or a second Ctrl-C.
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
    return quorvel::runExperiment(argc, argv, out, err, &stopState, &experimentRunning);
}
