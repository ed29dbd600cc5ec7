// quorvel-check: reads a network as the converter does and reports every
// problem in it at once, before it is converted. Writes no model.
#include <csignal>
#include <ostream>

#include "apps/quorvel-check/run.h"
#include "base/fd_output.h"

int main(int argc, char** argv) {
    // A file size limit then fails the write (EFBIG), which the run reports
    // and takes back, instead of killing it mid-file.
    std::signal(SIGXFSZ, SIG_IGN);
    quorvel::FdOutputBuffer stdoutBuffer(1);
    quorvel::FdOutputBuffer stderrBuffer(2, 64 * 1024, &stdoutBuffer);
    std::ostream out(&stdoutBuffer);
    std::ostream err(&stderrBuffer);
    std::optional<quorvel::check::CheckRun> state;
    return quorvel::runCheck(argc, argv, out, err, state);
}
