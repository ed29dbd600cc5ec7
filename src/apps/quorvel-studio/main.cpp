// quorvel-studio: a local page over the network, its runs, its queries and
// its data.
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <ostream>
#include <thread>

#include "apps/quorvel-studio/run.h"
#include "base/fd_output.h"
#include "studio/studio_server.h"

int main(int argc, char** argv) {
    // Ctrl-C and termination end the server from a thread of its own,
    // since a handler could not stop it safely.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    quorvel::FdOutputBuffer stdoutBuffer(1);
    quorvel::FdOutputBuffer stderrBuffer(2, 64 * 1024, &stdoutBuffer);
    std::ostream out(&stdoutBuffer);
    std::ostream err(&stderrBuffer);
    return quorvel::runStudio(argc, argv, out, err, [&](quorvel::studio::StudioServer& server) {
        std::thread([&server, signals] {
            int signal = 0;
            sigwait(&signals, &signal);
            server.stop();
        }).detach();
    });
}
