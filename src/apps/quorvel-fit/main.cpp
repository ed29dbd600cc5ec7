// quorvel-fit: the values of a network's parameters that explain measured
// time courses, and how well the data determine each.
#include <ostream>

#include "apps/quorvel-fit/run.h"
#include "base/fd_output.h"
#include "base/stop_signals.h"

int main(int argc, char** argv) {
    quorvel::installStopSignals();
    quorvel::FdOutputBuffer stdoutBuffer(1);
    quorvel::FdOutputBuffer stderrBuffer(2, 64 * 1024, &stdoutBuffer);
    std::ostream out(&stdoutBuffer);
    std::ostream err(&stderrBuffer);
    return quorvel::runFit(argc, argv, out, err, &quorvel::processStop());
}
