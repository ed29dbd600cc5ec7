// quorvel-sbml: writes a network's reactions, with the model's rates, as
// SBML for the other tools of the field.
#include <csignal>
#include <optional>
#include <ostream>

#include "apps/quorvel-sbml/run.h"
#include "base/fd_output.h"
#include "base/temporary_paths.h"

namespace {

// Ends the process as the signal does, without the half-written file
// that --out was writing.
extern "C" void onSignal(int signal) {
    quorvel::removeTemporaryPaths();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
    // A signal the caller ignores (nohup) stays ignored.
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        if (std::signal(signal, onSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
    // A file size limit then fails the write (EFBIG), which the run reports
    // and takes back, instead of killing it mid-file.
    std::signal(SIGXFSZ, SIG_IGN);
    quorvel::FdOutputBuffer stdoutBuffer(1);
    quorvel::FdOutputBuffer stderrBuffer(2, 64 * 1024, &stdoutBuffer);
    std::ostream out(&stdoutBuffer);
    std::ostream err(&stderrBuffer);
    std::optional<quorvel::check::CheckRun> state;
    return quorvel::runSbml(argc, argv, out, err, state);
}
