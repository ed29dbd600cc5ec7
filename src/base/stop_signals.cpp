#include "base/stop_signals.h"

#include <csignal>
#include <initializer_list>

#include "base/temporary_paths.h"

namespace quorvel {
namespace {

std::atomic<int> stopState{Idle};
std::atomic<bool> jobRunning{false};

// Ends the process as the signal does, without the half-written files the
// run would have removed on its own way out.
void endBy(int signal) {
    removeTemporaryPaths();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void onInterrupt(int signal) {
    int running = Running;
    if (stopState.compare_exchange_strong(running, Stopping)) return;
    if (running != Stopping && jobRunning.load()) {
        stopState.store(Stopping);
        return;
    }
    // No runs to stop, or a second Ctrl-C.
    endBy(signal);
}

extern "C" void onTermination(int signal) { endBy(signal); }

}  // namespace

std::atomic<int>& processStop() { return stopState; }
std::atomic<bool>& processJobRunning() { return jobRunning; }

void installStopSignals() {
    std::signal(SIGINT, onInterrupt);
    for (int signal : {SIGTERM, SIGHUP})
        if (std::signal(signal, onTermination) == SIG_IGN) std::signal(signal, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace quorvel
